//! Error types of every shape in edition 2015; the tests in `tests/` check what they print and
//! which sources they return.

#![deny(warnings)]
#![allow(unknown_lints, keyword_idents)]

#[macro_use]
extern crate faultmark;

use std::backtrace::Backtrace;
use std::io;

#[derive(Error, Debug)]
#[error("cannot read {path}: {}", .source)]
pub struct ReadError {
    pub path: String,
    #[source]
    pub source: io::Error,
}

#[derive(Error, Debug)]
pub enum ConfigError {
    #[error("line {0}: {1:?}")]
    Syntax(u32, String),
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("read failed")]
    Read(#[source] ReadError),
}

/// An optional source next to a backtrace.
#[derive(Error, Debug)]
#[error("traced")]
pub struct Traced {
    #[source]
    pub source: Option<io::Error>,
    pub backtrace: Backtrace,
}

/// Fields named by words that later editions reserve.
#[derive(Error, Debug)]
#[error("{try} {async} {dyn} {await}")]
pub struct KeywordFields {
    pub try: u8,
    pub async: u8,
    pub dyn: u8,
    pub await: u8,
}

#[derive(Error, Debug)]
pub enum KeywordVariants {
    #[error("try {try}")]
    Named {
        try: u8,
        #[source]
        async: io::Error,
    },
    #[error(transparent)]
    Forwarded { dyn: io::Error },
    #[error("{} {}", .await, .try + 1)]
    Shorthand { await: &'static str, try: u8 },
}

/// A message written by a function, over fields named by such words: the function receives them
/// in declaration order.
#[derive(Error, Debug)]
#[error(fmt = render_keywords)]
pub struct KeywordFunction {
    pub try: u8,
    pub dyn: &'static str,
}

fn render_keywords(
    try: &u8,
    dyn: &&'static str,
    f: &mut ::std::fmt::Formatter,
) -> ::std::fmt::Result {
    write!(f, "{} then {}", try, dyn)
}

/// A type named by such a word (in a module of its own: a unit struct `async` beside the fields
/// above would make their bindings patterns of it).
pub mod named {
    #[derive(Error, Debug)]
    #[error("unit")]
    #[allow(non_camel_case_types)]
    pub struct async;
}

/// A type declared by a 2015 macro in whatever crate calls it: the field's name is a 2015
/// identifier there too, and the derive's path resolves from the caller's crate.
#[macro_export]
macro_rules! keyword_error {
    ($name:ident, $msg:tt) => {
        #[derive(::faultmark::Error, Debug)]
        #[error($msg)]
        pub struct $name {
            pub try: u8,
            #[source]
            pub dyn: ::std::io::Error,
        }
    };
}
