//! Error types with backtraces in a crate without `#![feature(error_generic_member_access)]`,
//! built twice on a compiler that allows the feature: here with faultmark's `unstable-provide`,
//! where their generated `provide` must compile all the same, and as `tests/nightly-default`
//! without it, where they must build and behave as on stable. Warning-free either way.

#![deny(warnings)]

use std::backtrace::Backtrace;
use std::io;

use faultmark::Error;

#[derive(Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadFailed {
    pub path: String,
    #[source]
    pub cause: io::Error,
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("config error")]
pub struct ConfigError {
    #[from]
    pub source: ReadFailed,
    #[backtrace]
    pub trace: Option<Backtrace>,
}

#[derive(Error, Debug)]
pub enum Failure {
    #[error("io")]
    Io(#[from] io::Error, Backtrace),
    #[error(transparent)]
    Config(#[from] ConfigError),
    #[error("code {code}")]
    Code {
        code: u8,
        #[backtrace]
        trace: Backtrace,
    },
}

/// Generic, with the bounds the derive infers for the source.
#[derive(Error, Debug)]
#[error("wrapped")]
pub struct Wrapped<E> {
    #[source]
    pub inner: E,
    pub backtrace: Backtrace,
}

/// Written by a macro: the derive's tokens come from the macro body.
macro_rules! backtrace_error {
    ($name:ident, $msg:tt) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name {
            pub backtrace: Backtrace,
        }
    };
}

backtrace_error!(FromMacro, "from a macro");
