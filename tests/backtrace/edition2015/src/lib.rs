//! Optional sources beside backtraces in edition 2015, where a `::core` path in the user's
//! context would start at the crate root; the tests of the crate above ask them for backtraces.

#![deny(warnings)]
#![allow(unknown_lints, keyword_idents)]

#[macro_use]
extern crate faultmark;

use std::backtrace::Backtrace;
use std::io;

#[derive(Error, Debug)]
#[error("own")]
pub struct Own {
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("beside")]
pub struct Beside {
    #[source]
    pub source: Option<io::Error>,
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("through")]
pub struct Through {
    #[source]
    pub source: Option<Own>,
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("beside")]
    Beside {
        #[source]
        source: Option<Own>,
        backtrace: Backtrace,
    },
    #[error("{try}")]
    Keyword {
        try: u8,
        #[backtrace]
        dyn: Backtrace,
    },
}
