//! Error types in a crate that forbids what generated code must not trip: an allow of a
//! forbidden lint is itself an error (E0453), so the derive may allow only what its own code can
//! trigger, and nothing here triggers it. Every name the generated paths end in is imported, so
//! that a path qualified without need would be found.

#![forbid(unused_qualifications, deprecated, unused_variables, unused_imports)]
#![forbid(clippy::used_underscore_binding)]
#![deny(warnings, clippy::all, clippy::pedantic)]

use std::backtrace::Backtrace;
use std::error::Error;
use std::fmt::{self, Debug, Display, Formatter};
use std::io;
use std::path::{Path, PathBuf};

pub type BoxError = Box<dyn Error + Send + Sync>;

#[derive(faultmark::Error, Debug)]
#[error("cannot read {path} ({code:#x}, {})", .code + 1)]
pub struct ReadError {
    pub path: PathBuf,
    pub code: u32,
    #[source]
    pub cause: io::Error,
    pub backtrace: Backtrace,
}

#[derive(faultmark::Error, Debug)]
#[error("{0} in {1}: {2:?}")]
pub struct Tuple(pub u8, pub &'static Path, pub Option<String>);

#[derive(faultmark::Error, Debug)]
#[error(transparent)]
pub struct Opaque(#[from] BoxError);

#[derive(faultmark::Error, Debug)]
pub enum ConfigError {
    #[error("line {0}: {1}")]
    Syntax(u32, String),
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("cannot read {path}")]
    Read {
        path: PathBuf,
        source: Option<BoxError>,
    },
    #[error("unused fields")]
    Unused { code: u8, _reserved: u8 },
}

#[derive(faultmark::Error, Debug)]
#[error("while {doing}: {inner}")]
pub struct Context<E: Debug + Display> {
    pub doing: &'static str,
    #[source]
    pub inner: E,
}

/// A hand-written impl beside them, in the same style, under the same lints.
#[derive(Debug)]
pub struct Manual;

impl Display for Manual {
    fn fmt(&self, f: &mut Formatter) -> fmt::Result {
        f.write_str("manual")
    }
}

impl Error for Manual {}

macro_rules! error_type {
    ($name:ident, $msg:literal, $field:ident: $ty:ty) => {
        #[derive(faultmark::Error, Debug)]
        #[error($msg)]
        pub struct $name {
            pub $field: $ty,
        }
    };
}

error_type!(FromMacro, "macro {value}", value: u8);

#[cfg(test)]
mod tests {
    use super::{
        io, Backtrace, BoxError, ConfigError, Context, Error, FromMacro, Manual, Opaque, Path,
        ReadError, Tuple,
    };

    fn chain(error: &dyn Error) -> Vec<String> {
        let mut out = vec![error.to_string()];
        let mut next = error.source();
        while let Some(e) = next {
            out.push(e.to_string());
            next = e.source();
        }
        out
    }

    #[test]
    fn messages_and_sources() {
        let read = ReadError {
            path: "/a".into(),
            code: 15,
            cause: io::Error::other("gone"),
            backtrace: Backtrace::disabled(),
        };
        assert_eq!(chain(&read), ["cannot read /a (0xf, 16)", "gone"]);
        let tuple = Tuple(1, Path::new("p"), None);
        assert_eq!(tuple.to_string(), "1 in p: None");
        let opaque = Opaque::from(BoxError::from("boxed"));
        assert_eq!(chain(&opaque), ["boxed"]);
        let io = ConfigError::from(io::Error::other("io"));
        assert_eq!(chain(&io), ["io"]);
        let syntax = ConfigError::Syntax(3, "x".into());
        assert_eq!(syntax.to_string(), "line 3: x");
        let read = ConfigError::Read {
            path: "/b".into(),
            source: Some(Box::new(Manual)),
        };
        assert_eq!(chain(&read), ["cannot read /b", "manual"]);
        let unused = ConfigError::Unused {
            code: 0,
            _reserved: 0,
        };
        assert_eq!(unused.to_string(), "unused fields");
        let context = Context {
            doing: "loading",
            inner: Manual,
        };
        assert_eq!(chain(&context), ["while loading: manual", "manual"]);
        assert_eq!(FromMacro { value: 4 }.to_string(), "macro 4");
    }
}

/// Marked backtraces are type-checked on every compiler, in an impl of their own: its match needs
/// no arm for the other variants where every variant has a checked field.
#[derive(faultmark::Error, Debug)]
pub enum Traced {
    #[error("first")]
    First {
        #[backtrace]
        trace: Backtrace,
    },
    #[error("second")]
    Second(#[backtrace] Option<Backtrace>),
}

#[derive(faultmark::Error, Debug)]
pub enum PartlyTraced {
    #[error("traced")]
    Traced {
        #[backtrace]
        trace: Backtrace,
    },
    #[error("plain")]
    Plain,
}

#[derive(faultmark::Error, Debug)]
#[error("marked")]
pub struct Marked {
    #[backtrace]
    pub trace: Backtrace,
}
