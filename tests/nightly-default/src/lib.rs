//! Error types with backtraces, written as a library on stable writes them: no crate feature,
//! no opt-in. On a compiler that allows `error_generic_member_access` they must compile exactly
//! as on stable, with no `provide` of their own.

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
