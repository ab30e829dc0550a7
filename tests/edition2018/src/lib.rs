//! Error types in edition 2018, with the behaviour checked by the unit tests below.

#![deny(warnings)]

use std::backtrace::Backtrace;
use std::io;

use faultmark::Error;

#[derive(Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadError {
    pub path: String,
    pub source: io::Error,
}

#[derive(Error, Debug)]
pub enum ConfigError {
    #[error("line {0}: {1:?}")]
    Syntax(u32, String),
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("{r#try}")]
    Raw { r#try: u8 },
    /// A word that edition 2024 reserves.
    #[error("{gen} {}", .gen + 1)]
    Gen { gen: u8 },
}

/// An optional source next to a backtrace.
#[derive(Error, Debug)]
#[error("traced")]
pub struct Traced {
    #[source]
    pub source: Option<io::Error>,
    pub backtrace: Backtrace,
}

#[cfg(test)]
mod tests {
    use super::*;
    use std::error::Error as _;

    fn io_error() -> io::Error {
        io::Error::other("disk full")
    }

    #[test]
    fn messages_and_sources() {
        let read = ReadError {
            path: "/a".to_owned(),
            source: io_error(),
        };
        assert_eq!(read.to_string(), "cannot read /a");
        assert_eq!(read.source().unwrap().to_string(), "disk full");
        assert_eq!(
            ConfigError::Syntax(1, "x".to_owned()).to_string(),
            "line 1: \"x\""
        );
        assert_eq!(ConfigError::from(io_error()).to_string(), "disk full");
        assert_eq!(ConfigError::Raw { r#try: 9 }.to_string(), "9");
        assert_eq!(ConfigError::Gen { gen: 1 }.to_string(), "1 2");
        let traced = Traced {
            source: Some(io_error()),
            backtrace: Backtrace::disabled(),
        };
        assert_eq!(traced.source().unwrap().to_string(), "disk full");
    }
}
