//! Error types written by `macro_rules!`: every fragment but `tt`, `ident` and `lifetime`
//! reaches the derive wrapped in an invisible group, and each must mean what it means written
//! out by hand.

#![deny(warnings)]

mod support;

use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::fmt::Display;
use std::io;

use faultmark::Error;

fn io_error() -> io::Error {
    io::Error::new(io::ErrorKind::Other, "disk")
}

// Messages as `$msg:literal` and `$msg:expr`, placeholders in them included.
macro_rules! literal_message {
    ($name:ident, $msg:literal) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name;
    };
}
macro_rules! expr_message {
    ($name:ident, $msg:expr) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name(pub u8);
    };
}
literal_message!(NotFound, "not found");
expr_message!(BadByte, "bad byte {0:#04x}");

// The whole attribute as `$m:meta`.
macro_rules! meta_attribute {
    ($name:ident, $m:meta) => {
        #[derive(Error, Debug)]
        #[$m]
        pub struct $name(io::Error);
    };
}
meta_attribute!(ByMeta, error("by meta: {0}"));

// Names, visibilities and types passed in: `$vis`, `$name`, `$field` and `$t:ty`.
macro_rules! named_struct {
    ($vis:vis $name:ident { $fvis:vis $field:ident: $t:ty }, $msg:literal) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        $vis struct $name {
            $fvis $field: $t,
        }
    };
}
named_struct!(pub ReadError { pub path: String }, "cannot read {path}");
named_struct!(
    WriteError {
        path: std::path::PathBuf
    },
    "cannot write {path:?}"
);

// A source as `$t:ty`: an `Option` of an error is an optional source.
macro_rules! with_source {
    ($name:ident, $t:ty) => {
        #[derive(Error, Debug)]
        #[error("wrapped")]
        pub struct $name {
            #[source]
            pub cause: $t,
        }
    };
}
with_source!(MaybeIo, Option<io::Error>);
with_source!(PlainIo, io::Error);

// `#[from] $t` with `$t` an `Option<E>` converts from `E`; a `Backtrace` passed as `$bt:ty` is
// the backtrace the conversion captures.
macro_rules! from_field {
    ($name:ident, $t:ty, $bt:ty) => {
        #[derive(Error, Debug)]
        #[error("converted")]
        pub struct $name {
            #[from]
            pub source: $t,
            pub backtrace: $bt,
        }
    };
}
from_field!(FromOptional, Option<io::Error>, Backtrace);
from_field!(FromPlain, io::Error, std::backtrace::Backtrace);

// A type parameter as `$t:ty` still gets the bound its placeholder needs.
macro_rules! generic_field {
    ($name:ident, $t:ty) => {
        #[derive(Error, Debug)]
        #[error("value {0}")]
        pub struct $name<T>(pub $t);
    };
}
generic_field!(Generic, T);

macro_rules! generic_source {
    ($name:ident, $t:ty) => {
        #[derive(Error, Debug)]
        pub enum $name<E> {
            #[error("failed")]
            Failed(#[source] $t),
            #[error(transparent)]
            Inner(#[from] $t),
        }
    };
}
generic_source!(GenericSource, E);

// Format arguments as `$e:expr` keep their grouping: `$e * 2` is `($e) * 2`.
macro_rules! expr_arguments {
    ($name:ident, $e:expr) => {
        #[derive(Error, Debug)]
        #[error("{} {} {n} {}", $e, $e * 2, .0, n = $e)]
        pub struct $name(pub u8);
    };
}
expr_arguments!(Arguments, 1 + 1);

// Types and patterns in arguments need no grouping, and get none (this crate denies the lint
// that parentheses around them would draw); an expression next to a method call does.
macro_rules! typed_arguments {
    ($name:ident, $t:ty, $p:pat, $e:expr) => {
        #[derive(Error, Debug)]
        #[error("{} {} {:?} {}", *.0 as $t, matches!(*.0, $p), Vec::<$t>::new(), $e.len())]
        pub struct $name(pub u8);
    };
}
typed_arguments!(
    TypedArguments,
    std::primitive::u64,
    1..=3,
    "ab".to_owned() + "c"
);

// Fragments inside types the macro writes itself, and a type as `$p:path`.
macro_rules! wrapped_source {
    ($name:ident, $p:path, $t:ty) => {
        #[derive(Error, Debug)]
        #[error("wrapped")]
        pub struct $name {
            #[source]
            pub cause: Option<$t>,
            pub other: Option<$p>,
        }
    };
}
wrapped_source!(OptionOfFragment, io::ErrorKind, io::Error);

macro_rules! path_from {
    ($name:ident, $p:path) => {
        #[derive(Error, Debug)]
        #[error(transparent)]
        pub struct $name(#[from] $p);
    };
}
path_from!(FromPath, std::io::Error);

#[test]
fn messages_from_fragments() {
    assert_eq!(NotFound.to_string(), "not found");
    assert_eq!(BadByte(10).to_string(), "bad byte 0x0a");
    assert_eq!(ByMeta(io_error()).to_string(), "by meta: disk");
    let read = ReadError {
        path: "a.txt".into(),
    };
    assert_eq!(read.to_string(), "cannot read a.txt");
    let write = WriteError {
        path: "b.txt".into(),
    };
    assert_eq!(write.to_string(), "cannot write \"b.txt\"");
    assert_eq!(Arguments(7).to_string(), "2 4 2 7");
    assert_eq!(TypedArguments(2).to_string(), "2 true [] 3");
}

#[test]
fn sources_through_type_fragments() {
    let none = MaybeIo { cause: None };
    assert!(none.source().is_none());
    let some = MaybeIo {
        cause: Some(io_error()),
    };
    assert_eq!(some.source().unwrap().to_string(), "disk");
    let plain = PlainIo { cause: io_error() };
    assert_eq!(plain.source().unwrap().to_string(), "disk");
}

#[test]
fn fragments_inside_written_types() {
    let none = OptionOfFragment {
        cause: None,
        other: None,
    };
    assert!(none.source().is_none());
    let some = OptionOfFragment {
        cause: Some(io_error()),
        other: Some(io::ErrorKind::Other),
    };
    assert_eq!(some.source().unwrap().to_string(), "disk");
    assert_eq!(FromPath::from(io_error()).to_string(), "disk");
}

#[test]
fn conversions_through_type_fragments() {
    let optional = FromOptional::from(io_error());
    assert_eq!(optional.source.as_ref().unwrap().to_string(), "disk");
    assert_eq!(optional.source().unwrap().to_string(), "disk");
    let plain = FromPlain::from(io_error());
    assert_eq!(plain.source.to_string(), "disk");
    let _: &Backtrace = &plain.backtrace;
}

fn show<T: Display>(t: T) -> String {
    t.to_string()
}

#[test]
fn generic_fields_through_type_fragments() {
    assert_eq!(show(Generic(5)), "value 5");
    let failed = GenericSource::<io::Error>::Failed(io_error());
    assert_eq!(support::chain(&failed), ["failed", "disk"]);
    let inner = GenericSource::from(io_error());
    assert_eq!(inner.to_string(), "disk");
}
