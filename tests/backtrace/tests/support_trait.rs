//! The support items behind generated `provide` methods, called the way generated code calls
//! them: a request forwarded to a boxed source through the runtime's `source` and the error
//! trait's own `provide`, and `offer`, which the derive crate makes for `faultmark::__private`
//! where it generates `provide`, offering the standard `Backtrace` and ignoring any other type.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::Backtrace;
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
        faultmark::__private::Error::provide(
            faultmark::__private::source(&self.source).faultmark_source(),
            request,
        );
    }
}

#[test]
fn provide_forwards_to_the_source() {
    let outer = Outer {
        source: Box::new(Tagged),
    };
    assert_eq!(request_ref::<str>(&outer), Some("the tag"));
}

/// A type of the user's named `Backtrace`, with a method of the name the wrapper uses.
mod other {
    #[derive(Debug)]
    pub struct Backtrace;

    // Never called: the wrapper's own method is.
    #[allow(dead_code)]
    impl Backtrace {
        pub fn faultmark_offer(&self, _request: &mut std::error::Request<'_>) {
            panic!("the user's method was called");
        }
    }
}

#[derive(Debug)]
struct Offers {
    standard: Backtrace,
    other: other::Backtrace,
}

impl fmt::Display for Offers {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("offers")
    }
}

impl Error for Offers {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        faultmark::__private::offer(&self.other).faultmark_offer(request);
        faultmark::__private::offer(&self.standard).faultmark_offer(request);
    }
}

#[test]
fn offer_gives_the_standard_backtrace_and_ignores_any_other() {
    let offers = Offers {
        standard: Backtrace::disabled(),
        other: other::Backtrace,
    };
    let offered = request_ref::<Backtrace>(&offers).expect("the standard backtrace is offered");
    assert!(std::ptr::eq(offered, &offers.standard));
}
