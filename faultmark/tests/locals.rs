//! Fields named like the locals and parameters of the generated code: the messages print the
//! fields, and the generated code still reaches its own formatter and bindings.

#![deny(warnings)]
#![allow(clippy::used_underscore_binding)]

use std::error::Error as _;
use std::io;

use faultmark::Error;

#[derive(Error, Debug)]
#[error("{__formatter} {__self} {source} {request} {transparent}")]
pub struct Named {
    __formatter: u8,
    __self: u8,
    #[source]
    source: io::Error,
    request: u8,
    transparent: u8,
}

#[derive(Error, Debug)]
#[error("{0} {1}")]
pub struct Tuple(u8, u8);

#[derive(Error, Debug)]
pub enum Variants {
    #[error("{__formatter}")]
    Named {
        __formatter: &'static str,
        __self: u8,
    },
    #[error("{} {}", .__formatter, .backtrace)]
    Shorthand { __formatter: u8, backtrace: u8 },
    #[error(transparent)]
    Forwarded { __formatter: io::Error },
    #[error("plain")]
    Plain { __formatter: u8 },
    #[error("{_0}", _0 = .0)]
    Tuple(u8),
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Transparent {
    __formatter: io::Error,
}

#[derive(Error, Debug)]
#[error("plain")]
pub struct Plain {
    __formatter: u8,
}

fn io_error() -> io::Error {
    io::Error::new(io::ErrorKind::Other, "boom")
}

#[test]
fn fields_named_like_generated_locals() {
    let named = Named {
        __formatter: 1,
        __self: 2,
        source: io_error(),
        request: 3,
        transparent: 4,
    };
    assert_eq!(named.to_string(), "1 2 boom 3 4");
    assert_eq!(named.source().unwrap().to_string(), "boom");
    assert_eq!(Tuple(5, 6).to_string(), "5 6");
    assert_eq!(Plain { __formatter: 1 }.to_string(), "plain");
    let transparent = Transparent {
        __formatter: io_error(),
    };
    assert_eq!(transparent.to_string(), "boom");
}

#[test]
fn enum_fields_named_like_generated_locals() {
    let cases = [
        (
            Variants::Named {
                __formatter: "f",
                __self: 0,
            },
            "f",
        ),
        (
            Variants::Shorthand {
                __formatter: 7,
                backtrace: 8,
            },
            "7 8",
        ),
        (
            Variants::Forwarded {
                __formatter: io_error(),
            },
            "boom",
        ),
        (Variants::Plain { __formatter: 0 }, "plain"),
        (Variants::Tuple(9), "9"),
    ];
    for (error, shown) in cases {
        assert_eq!(error.to_string(), shown);
    }
}
