//! Backtraces of error types declared in edition 2015 (`faultmark_backtrace_2015`): an optional
//! source beside the type's own backtrace, in structs and enums.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error as StdError};
use std::ptr;

use faultmark_backtrace_2015::{Beside, Own, Through, Variants};

fn provides(error: &(dyn StdError + 'static), expected: &Backtrace) -> bool {
    request_ref::<Backtrace>(error).is_some_and(|found| ptr::eq(found, expected))
}

fn own() -> Own {
    Own {
        backtrace: Backtrace::force_capture(),
    }
}

#[test]
fn optional_sources_beside_backtraces() {
    let beside = Beside {
        source: None,
        backtrace: Backtrace::force_capture(),
    };
    assert!(provides(&beside, &beside.backtrace));
    assert!(beside.source().is_none());

    // The source is asked first.
    let through = Through {
        source: Some(own()),
        backtrace: Backtrace::force_capture(),
    };
    assert!(provides(
        &through,
        &through.source.as_ref().unwrap().backtrace
    ));

    let variant = Variants::Beside {
        source: Some(own()),
        backtrace: Backtrace::force_capture(),
    };
    let Variants::Beside { source, .. } = &variant else {
        unreachable!()
    };
    assert!(provides(&variant, &source.as_ref().unwrap().backtrace));

    let keyword = Variants::Keyword {
        r#try: 1,
        r#dyn: Backtrace::force_capture(),
    };
    assert_eq!(keyword.to_string(), "1");
    let Variants::Keyword { r#dyn, .. } = &keyword else {
        unreachable!()
    };
    assert!(provides(&keyword, r#dyn));
}
