//! Error types whose derive input mixes tokens of a macro and of its caller, with the macro in
//! this crate and in another one (`faultmark_macros`): the messages print the fields, and the
//! sources and transparent forwarding reach the right field, whatever context each token has.

#![deny(warnings)]

use std::error::Error as _;
use std::io;

use faultmark::Error;

fn io_error() -> io::Error {
    io::Error::new(io::ErrorKind::NotFound, "gone")
}

mod local {
    use faultmark::Error;

    macro_rules! path_error {
        ($name:ident, $($msg:tt)*) => {
            #[derive(Error, Debug)]
            #[error($($msg)*)]
            pub struct $name {
                pub path: String,
            }
        };
    }

    macro_rules! error_type {
        ($($item:tt)*) => {
            #[derive(Error, Debug)]
            $($item)*
        };
    }

    path_error!(ReadError, "cannot read {path}");
    path_error!(ShorthandError, "cannot read {}", .path);
    path_error!(TwiceError, "cannot read {} ({} bytes)", .path, .path.len());
    error_type! { #[error(transparent)] pub struct Wrapper(pub std::io::Error); }
    error_type! { #[error("wrapped")] pub struct Marked { #[source] pub inner: std::io::Error } }
    error_type! {
        pub enum Either {
            #[error(transparent)]
            Forwarded(std::io::Error),
            #[error("caused by {0}")]
            Caused(#[source] std::io::Error),
            #[error("named {inner}")]
            Named { inner: std::io::Error },
        }
    }
}

faultmark_macros::path_error!(ReadError, "cannot read {path}");
faultmark_macros::code_error!(CodeError, "code {0:04}");
faultmark_macros::error_type! { #[error(transparent)] pub struct Wrapper(pub std::io::Error); }
faultmark_macros::error_type! {
    #[error("wrapped {}", .inner)]
    pub struct Marked {
        #[source]
        pub inner: std::io::Error,
    }
}
faultmark_macros::error_type! {
    #[error("optional")]
    pub struct Optional {
        #[source]
        pub inner: Option<std::io::Error>,
    }
}
faultmark_macros::wrapping_enum!(Wrapping, std::io::Error);
faultmark_edition2015::keyword_error!(KeywordError, "code {try}");
faultmark_macros::named_by_caller!(Payload, payload);
faultmark_macros::count_error!(Counted, [.count][0] * 2);

// A caller's type around a macro's derive, named as the caller writes it.
#[derive(Error, Debug)]
#[error("outer: {0}")]
pub struct Outer(#[from] Wrapper);

#[test]
fn messages_print_fields_declared_by_the_macro() {
    let local = local::ReadError {
        path: "/a".to_owned(),
    };
    assert_eq!(local.to_string(), "cannot read /a");
    let shorthand = local::ShorthandError {
        path: "/b".to_owned(),
    };
    assert_eq!(shorthand.to_string(), "cannot read /b");
    let foreign = ReadError {
        path: "/c".to_owned(),
    };
    assert_eq!(foreign.to_string(), "cannot read /c");
    assert_eq!(CodeError(7).to_string(), "code 0007");
}

#[test]
fn shorthands_from_the_macro_and_from_its_caller() {
    let twice = local::TwiceError {
        path: "/d".to_owned(),
    };
    assert_eq!(twice.to_string(), "cannot read /d (2 bytes)");
    let payload = Payload {
        payload: vec![1, 2, 3],
    };
    assert_eq!(payload.to_string(), "payload has 3 bytes");
    assert_eq!(Counted { count: 3 }.to_string(), "3 6");
}

#[test]
fn transparent_and_sources_written_by_the_caller() {
    for wrapper in [
        &local::Wrapper(io_error()) as &dyn std::error::Error,
        &Wrapper(io_error()),
    ] {
        assert_eq!(wrapper.to_string(), "gone");
        assert!(wrapper.source().is_none());
    }
    let marked = local::Marked { inner: io_error() };
    assert_eq!(marked.to_string(), "wrapped");
    assert_eq!(marked.source().unwrap().to_string(), "gone");
    let marked = Marked { inner: io_error() };
    assert_eq!(marked.to_string(), "wrapped gone");
    assert_eq!(marked.source().unwrap().to_string(), "gone");
    let optional = Optional {
        inner: Some(io_error()),
    };
    assert_eq!(optional.source().unwrap().to_string(), "gone");
    assert!(Optional { inner: None }.source().is_none());
}

#[test]
fn enum_arms_bind_what_they_use() {
    let forwarded = local::Either::Forwarded(io_error());
    assert_eq!(forwarded.to_string(), "gone");
    assert!(forwarded.source().is_none());
    let caused = local::Either::Caused(io_error());
    assert_eq!(caused.to_string(), "caused by gone");
    assert_eq!(caused.source().unwrap().to_string(), "gone");
    let named = local::Either::Named { inner: io_error() };
    assert_eq!(named.to_string(), "named gone");

    let inner = Wrapping::from(io_error());
    assert_eq!(inner.to_string(), "gone");
    let caused = Wrapping::Caused { cause: io_error() };
    assert_eq!(caused.to_string(), "caused: gone");
    assert_eq!(caused.source().unwrap().to_string(), "gone");
}

#[test]
fn a_callers_type_around_a_macros_derive() {
    let outer = Outer::from(Wrapper(io_error()));
    assert_eq!(outer.to_string(), "outer: gone");
    assert_eq!(outer.source().unwrap().to_string(), "gone");
}

#[test]
fn a_2015_macros_fields_from_a_2021_crate() {
    let error = KeywordError {
        r#try: 3,
        r#dyn: io_error(),
    };
    assert_eq!(error.to_string(), "code 3");
    assert_eq!(error.source().unwrap().to_string(), "gone");
}
