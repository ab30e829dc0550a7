//! The library's types, asked for a backtrace through `request_ref`: without the opt-in they
//! keep the default `provide`, which offers nothing, while messages, sources and conversions
//! behave as on stable. This test crate enables the feature only to be able to ask.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error};
use std::io;

use faultmark_nightly_default::{ConfigError, Failure, ReadFailed};

fn read_failed() -> ReadFailed {
    ReadFailed {
        path: "a.toml".to_owned(),
        cause: io::Error::other("denied"),
        backtrace: Backtrace::force_capture(),
    }
}

fn chain(error: &(dyn Error + 'static)) -> Vec<String> {
    let mut messages = vec![error.to_string()];
    let mut next = error.source();
    while let Some(e) = next {
        messages.push(e.to_string());
        next = e.source();
    }
    messages
}

#[test]
fn messages_sources_and_conversions_as_on_stable() {
    let config = ConfigError::from(read_failed());
    assert!(
        config.trace.is_some(),
        "#[from] captures the optional backtrace"
    );
    assert_eq!(
        chain(&config),
        ["config error", "cannot read a.toml", "denied"]
    );

    let cases: Vec<(Failure, Vec<&str>)> = vec![
        (Failure::from(io::Error::other("eof")), vec!["io", "eof"]),
        (
            Failure::from(ConfigError::from(read_failed())),
            vec!["config error", "cannot read a.toml", "denied"],
        ),
        (
            Failure::Code {
                code: 7,
                trace: Backtrace::force_capture(),
            },
            vec!["code 7"],
        ),
    ];
    for (failure, expected) in &cases {
        assert_eq!(chain(failure), *expected);
    }
}

#[test]
fn no_backtrace_is_provided_without_the_opt_in() {
    let read = read_failed();
    assert!(request_ref::<Backtrace>(&read).is_none());
    let config = ConfigError::from(read_failed());
    assert!(request_ref::<Backtrace>(&config).is_none());
    let failures = [
        Failure::from(io::Error::other("eof")),
        Failure::from(ConfigError::from(read_failed())),
        Failure::Code {
            code: 1,
            trace: Backtrace::force_capture(),
        },
    ];
    for failure in &failures {
        assert!(request_ref::<Backtrace>(failure).is_none(), "{failure}");
    }
}
