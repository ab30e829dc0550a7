//! The support trait behind generated `provide` methods, called the way generated code calls it:
//! `FaultmarkProvide`, which the derive crate makes for `faultmark::__private` where it
//! generates `provide`, forwards a request to a boxed source.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::error::{request_ref, Error, Request};
use std::fmt;

#[derive(Debug)]
struct Tagged;

impl fmt::Display for Tagged {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("tagged")
    }
}

impl Error for Tagged {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        request.provide_ref::<str>("the tag");
    }
}

#[derive(Debug)]
struct Outer {
    source: Box<dyn Error + Send + Sync>,
}

impl fmt::Display for Outer {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("outer")
    }
}

impl Error for Outer {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        use faultmark::__private::FaultmarkProvide as _;
        self.source.faultmark_provide(request);
    }
}

#[test]
fn provide_forwards_to_the_source() {
    let outer = Outer {
        source: Box::new(Tagged),
    };
    assert_eq!(request_ref::<str>(&outer), Some("the tag"));
}
