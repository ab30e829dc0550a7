//! The library's types hand out their backtraces through `request_ref`, although the library
//! enables no feature: only this test crate does, to be able to ask.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error};
use std::io;
use std::ptr;

use faultmark_provide_ungated::{ConfigError, Failure, FromMacro, ReadFailed, Wrapped};

fn read_failed() -> ReadFailed {
    ReadFailed {
        path: "a.toml".to_owned(),
        cause: io::Error::other("denied"),
        backtrace: Backtrace::force_capture(),
    }
}

fn provides(error: &(dyn Error + 'static), expected: &Backtrace) -> bool {
    request_ref::<Backtrace>(error).is_some_and(|found| ptr::eq(found, expected))
}

#[test]
fn fields_are_provided() {
    let read = read_failed();
    assert!(provides(&read, &read.backtrace));

    let code = Failure::Code {
        code: 1,
        trace: Backtrace::force_capture(),
    };
    let Failure::Code { trace, .. } = &code else {
        unreachable!()
    };
    assert!(provides(&code, trace));

    let io = Failure::from(io::Error::other("eof"));
    let Failure::Io(_, trace) = &io else {
        unreachable!()
    };
    assert!(provides(&io, trace));
}

#[test]
fn a_source_is_asked_first() {
    let config = ConfigError::from(read_failed());
    assert!(
        config.trace.is_some(),
        "#[from] captures the optional backtrace"
    );
    assert!(provides(&config, &config.source.backtrace));
    let failure = Failure::from(ConfigError::from(read_failed()));
    assert!(failure.source().is_some());
}

#[test]
fn generic_and_macro_written_types() {
    let wrapped = Wrapped {
        inner: io::Error::other("inner"),
        backtrace: Backtrace::force_capture(),
    };
    assert!(provides(&wrapped, &wrapped.backtrace));
    let nested = Wrapped {
        inner: read_failed(),
        backtrace: Backtrace::force_capture(),
    };
    assert!(provides(&nested, &nested.inner.backtrace));

    let made = FromMacro {
        backtrace: Backtrace::force_capture(),
    };
    assert_eq!(made.to_string(), "from a macro");
    assert!(provides(&made, &made.backtrace));
}
