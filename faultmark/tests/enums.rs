//! What a user of a derived enum observes: each variant's message, the enum-wide message, the
//! source of each variant, the conversions of its `#[from]` variants, and generic enums whose
//! bounds nobody wrote.

#![deny(warnings)]

mod support;

use std::backtrace::{Backtrace, BacktraceStatus};
use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::io;

use faultmark::Error;
use support::{chain, enable_backtraces, is_same};

fn io_error(message: &str) -> io::Error {
    io::Error::new(io::ErrorKind::Other, message.to_owned())
}

#[derive(Error, Debug)]
#[error("leaf failure")]
struct Leaf;

#[derive(Error, Debug)]
#[error("layer")]
struct Layer(#[source] Leaf);

// ---------------------------------------------------------------------------------------------
// Messages

#[derive(Error, Debug)]
enum Kinds {
    #[error("unit")]
    Unit,
    #[error("tuple")]
    Tuple(u8, u16),
    #[error("named")]
    Named { code: u32 },
    #[error("empty tuple")]
    EmptyTuple(),
    #[error("empty named")]
    EmptyNamed {},
    #[error(transparent)]
    Forwarded(Layer),
}

#[derive(Error, Debug)]
#[error("something failed")]
enum EnumWide {
    First,
    Second(u8),
    #[error("the third has its own")]
    Third {
        at: usize,
    },
}

#[derive(Error, Debug)]
#[error(transparent)]
enum AllTransparent {
    Io(io::Error),
    Layered { inner: Layer },
    Boxed(Box<dyn StdError + Send + Sync>),
}

#[test]
fn each_variant_prints_its_own_message() {
    let cases = [
        (Kinds::Unit, "unit"),
        (Kinds::Tuple(1, 2), "tuple"),
        (Kinds::Named { code: 3 }, "named"),
        (Kinds::EmptyTuple(), "empty tuple"),
        (Kinds::EmptyNamed {}, "empty named"),
        (Kinds::Forwarded(Layer(Leaf)), "layer"),
    ];
    for (error, message) in &cases {
        assert_eq!(error.to_string(), *message);
    }
    if let Kinds::Tuple(a, b) = cases[1].0 {
        assert_eq!((a, b), (1, 2));
    }
    if let Kinds::Named { code } = cases[2].0 {
        assert_eq!(code, 3);
    }
}

#[test]
fn an_enum_wide_message_serves_variants_without_their_own() {
    assert_eq!(EnumWide::First.to_string(), "something failed");
    assert_eq!(EnumWide::Second(4).to_string(), "something failed");
    assert_eq!(
        EnumWide::Third { at: 9 }.to_string(),
        "the third has its own"
    );
    if let EnumWide::Third { at } = (EnumWide::Third { at: 9 }) {
        assert_eq!(at, 9);
    }
    if let EnumWide::Second(n) = EnumWide::Second(4) {
        assert_eq!(n, 4);
    }
}

#[test]
fn transparent_variants_forward_display_and_source() {
    let layered = Kinds::Forwarded(Layer(Leaf));
    let Kinds::Forwarded(inner) = &layered else {
        unreachable!()
    };
    assert!(is_same(layered.source(), &inner.0));

    let io = AllTransparent::Io(io_error("io message"));
    assert_eq!(io.to_string(), "io message");
    assert!(io.source().is_none());

    let named = AllTransparent::Layered { inner: Layer(Leaf) };
    assert_eq!(named.to_string(), "layer");
    assert_eq!(chain(&named), ["layer", "leaf failure"]);

    let boxed = AllTransparent::Boxed(Box::new(Layer(Leaf)));
    assert_eq!(chain(&boxed), ["layer", "leaf failure"]);
}

// ---------------------------------------------------------------------------------------------
// Sources

#[derive(Error, Debug)]
enum Sources {
    #[error("marked")]
    Marked(#[source] io::Error),
    #[error("converted")]
    Converted(#[from] fmt::Error),
    #[error("by name")]
    ByName { retries: u8, source: io::Error },
    #[error("optional")]
    Optional {
        #[source]
        cause: Option<Leaf>,
    },
    #[error("boxed")]
    Boxed(#[source] Box<dyn StdError + Send + Sync>),
    #[error("none")]
    Unit,
    #[error("no source field")]
    Plain(String),
    #[error("no source field either")]
    PlainNamed { reason: String },
}

#[test]
fn source_per_variant() {
    let marked = Sources::Marked(io_error("marked"));
    let Sources::Marked(inner) = &marked else {
        unreachable!()
    };
    assert!(is_same(marked.source(), inner));

    let converted = Sources::from(fmt::Error);
    assert!(matches!(converted, Sources::Converted(_)));
    assert!(converted
        .source()
        .is_some_and(|s| s.downcast_ref::<fmt::Error>().is_some()));

    let by_name = Sources::ByName {
        retries: 2,
        source: io_error("named"),
    };
    let Sources::ByName { retries, source } = &by_name else {
        unreachable!()
    };
    assert_eq!(*retries, 2);
    assert!(is_same(by_name.source(), source));

    let absent = Sources::Optional { cause: None };
    assert!(absent.source().is_none());
    let present = Sources::Optional { cause: Some(Leaf) };
    assert_eq!(chain(&present), ["optional", "leaf failure"]);

    let boxed = Sources::Boxed(Box::new(io_error("boxed io")));
    let source = boxed.source().expect("a source");
    assert_eq!(
        source.downcast_ref::<io::Error>().map(ToString::to_string),
        Some("boxed io".to_owned())
    );

    assert!(Sources::Unit.source().is_none());
    let plain = Sources::Plain("text".into());
    assert!(plain.source().is_none());
    if let Sources::Plain(text) = &plain {
        assert_eq!(text, "text");
    }
    let plain_named = Sources::PlainNamed {
        reason: "why".into(),
    };
    assert!(plain_named.source().is_none());
    if let Sources::PlainNamed { reason } = &plain_named {
        assert_eq!(reason, "why");
    }
}

// ---------------------------------------------------------------------------------------------
// From and `?`

#[derive(Error, Debug)]
enum Conversions {
    #[error("i/o")]
    Io(#[from] io::Error),
    #[error("format")]
    Format {
        #[from]
        source: fmt::Error,
        backtrace: Backtrace,
    },
    #[error("leaf")]
    Leaf {
        #[from]
        cause: Option<Leaf>,
        #[backtrace]
        trace: Option<Backtrace>,
    },
    #[error("layer")]
    Layer(#[from] Layer, std::backtrace::Backtrace),
    #[error("parse")]
    Parse(#[from] std::num::ParseIntError),
    #[error("not convertible")]
    Other(#[source] io::Error),
}

fn read_config(fail: bool) -> Result<u32, Conversions> {
    if fail {
        Err(io::Error::new(io::ErrorKind::NotFound, "config.toml"))?;
    }
    let value: u32 = "17".parse()?;
    Ok(value)
}

fn parse(text: &str) -> Result<u32, Conversions> {
    Ok(text.parse::<u32>()?)
}

#[test]
fn from_builds_each_from_variant() {
    let io = Conversions::from(io_error("io"));
    assert!(matches!(&io, Conversions::Io(e) if e.to_string() == "io"));
    assert_eq!(chain(&io), ["i/o", "io"]);

    let leaf: Conversions = Leaf.into();
    assert!(matches!(&leaf, Conversions::Leaf { cause: Some(_), .. }));
    assert_eq!(chain(&leaf), ["leaf", "leaf failure"]);

    let layer = Conversions::from(Layer(Leaf));
    assert_eq!(chain(&layer), ["layer", "layer", "leaf failure"]);

    let other = Conversions::Other(io_error("manual"));
    assert_eq!(chain(&other), ["not convertible", "manual"]);
}

#[test]
fn from_captures_a_backtrace_into_the_distinct_field() {
    enable_backtraces();

    let Conversions::Format { backtrace, source } = Conversions::from(fmt::Error) else {
        panic!("not the Format variant")
    };
    assert_eq!(backtrace.status(), BacktraceStatus::Captured);
    assert_eq!(source, fmt::Error);

    let Conversions::Leaf { trace, cause } = Conversions::from(Leaf) else {
        panic!("not the Leaf variant")
    };
    assert_eq!(
        trace.as_ref().map(Backtrace::status),
        Some(BacktraceStatus::Captured)
    );
    assert!(cause.is_some());

    let Conversions::Layer(_, trace) = Conversions::from(Layer(Leaf)) else {
        panic!("not the Layer variant")
    };
    assert_eq!(trace.status(), BacktraceStatus::Captured);
}

#[test]
fn question_mark_converts_through_from() {
    assert_eq!(read_config(false).unwrap(), 17);
    let error = read_config(true).unwrap_err();
    let Conversions::Io(io) = &error else {
        panic!("expected the Io variant, got {error:?}")
    };
    assert_eq!(io.kind(), io::ErrorKind::NotFound);
    assert_eq!(chain(&error), ["i/o", "config.toml"]);

    let parse_error = parse("x").unwrap_err();
    assert!(matches!(parse_error, Conversions::Parse(_)));
    assert_eq!(parse("5").unwrap(), 5);
}

// ---------------------------------------------------------------------------------------------
// Generic enums: the bounds the generated bodies need are inferred

#[derive(Error, Debug)]
enum E<T> {
    #[error("a")]
    A,
    #[error(transparent)]
    B(T),
    #[error("c")]
    C {
        #[source]
        src: Option<T>,
        backtrace: Backtrace,
    },
}

#[derive(Error, Debug)]
enum Borrowing<'a> {
    #[error("borrowed {0}")]
    Named(&'a str),
    #[error("caused in {context}")]
    Caused {
        context: &'a str,
        #[source]
        cause: io::Error,
    },
}

#[derive(Error, Debug)]
enum Sized<const N: usize> {
    #[error("{0:?}")]
    Buffer([u8; N]),
    #[error("too long")]
    TooLong,
}

#[derive(Error, Debug)]
enum Mixed<'a, T, const N: usize> {
    #[error("{name}")]
    Named { name: &'a str, data: [u8; N] },
    #[error("wrapped")]
    Wrapped(#[from] T),
}

#[derive(Error, Debug)]
enum WithWhere<T, U>
where
    T: Clone,
    U: Debug,
{
    #[error("{0}")]
    Shown(T),
    #[error("{0:?}")]
    Debugged(U),
    #[error("caused")]
    Caused(#[source] T),
}

#[rustfmt::skip]
#[derive(Error, Debug)]
enum WithWhereNoComma<T>
where
    T: Clone + 'static
{
    #[error("cloned")]
    Cloned(#[from] T),
}

#[derive(Error, Debug, Clone, PartialEq)]
#[error("clonable")]
struct Clonable;

#[test]
fn the_generic_enum_over_io_error() {
    let a: E<io::Error> = E::A;
    assert_eq!(a.to_string(), "a");
    assert!(a.source().is_none());

    let b = E::B(Layer(Leaf));
    assert_eq!(b.to_string(), "layer");
    assert_eq!(chain(&b), ["layer", "leaf failure"]);

    let c = E::C {
        src: Some(io_error("inner")),
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(chain(&c), ["c", "inner"]);
    let no_source: E<io::Error> = E::C {
        src: None,
        backtrace: Backtrace::disabled(),
    };
    assert!(no_source.source().is_none());
}

#[test]
fn enums_with_lifetimes_only() {
    let name = String::from("temporary");
    let caused = Borrowing::Caused {
        context: &name,
        cause: io_error("cause"),
    };
    assert_eq!(caused.to_string(), "caused in temporary");
    let Borrowing::Caused { cause, .. } = &caused else {
        unreachable!()
    };
    assert!(is_same(caused.source(), cause));
    assert_eq!(Borrowing::Named(&name).to_string(), "borrowed temporary");
}

#[test]
fn enums_with_const_generics() {
    assert_eq!(Sized::Buffer([1, 2]).to_string(), "[1, 2]");
    assert_eq!(Sized::<4>::TooLong.to_string(), "too long");

    let name = String::from("n");
    let named: Mixed<'_, Leaf, 2> = Mixed::Named {
        name: &name,
        data: [0; 2],
    };
    assert_eq!(named.to_string(), "n");
    if let Mixed::Named { data, .. } = &named {
        assert_eq!(data.len(), 2);
    }
    let wrapped: Mixed<'_, Leaf, 2> = Mixed::from(Leaf);
    assert!(wrapped.source().is_some());
}

#[test]
fn enums_with_user_where_clauses() {
    let shown: WithWhere<&str, ()> = WithWhere::Shown("shown");
    assert_eq!(shown.to_string(), "shown");
    let debugged: WithWhere<&str, Vec<u8>> = WithWhere::Debugged(vec![1]);
    assert_eq!(debugged.to_string(), "[1]");
    let caused: WithWhere<Clonable, ()> = WithWhere::Caused(Clonable);
    assert_eq!(chain(&caused), ["caused", "clonable"]);

    let cloned = WithWhereNoComma::from(Clonable);
    assert_eq!(chain(&cloned), ["cloned", "clonable"]);
}

// A generic enum stays usable as a trait object behind the usual boxes.
fn boxed<T: StdError + Send + Sync + 'static>(error: T) -> Box<dyn StdError + Send + Sync> {
    Box::new(error)
}

#[test]
fn generic_enums_box_as_trait_objects() {
    let error = boxed(E::B(io_error("boxed")));
    assert_eq!(error.to_string(), "boxed");
    let _: &dyn Display = &WithWhere::<u8, u8>::Shown(1);
}

#[derive(Error, Debug)]
enum Never {}

#[test]
fn an_enum_without_variants_is_an_error_type() {
    fn assert_error<T: StdError + Send + Sync + 'static>() {}
    assert_error::<Never>();
    let never_fails: Result<u8, Never> = Ok(3);
    let Ok(value) = never_fails;
    assert_eq!(value, 3);
}

// The compiler strips configured-out variants and applies `cfg_attr` before the derive runs, so
// a variant that is not compiled cannot clash with one that is.
#[derive(Error, Debug)]
enum Configured {
    #[cfg_attr(all(), error("configured in"))]
    In(#[from] io::Error),
    #[cfg(any())]
    #[error("configured out")]
    Out(#[from] io::Error),
    #[error("always")]
    Always {
        #[cfg_attr(all(), source)]
        cause: fmt::Error,
    },
}

#[test]
fn configured_variants_and_attributes() {
    let error = Configured::from(io_error("in"));
    assert_eq!(chain(&error), ["configured in", "in"]);
    let always = Configured::Always { cause: fmt::Error };
    assert!(always.source().is_some());
}

// An enum-wide message is the default of the variants that have neither a message nor
// `transparent` of their own; a variant's own `transparent` stands.
#[derive(Error, Debug)]
#[error("failed to determine tags")]
enum Tags {
    #[error(transparent)]
    Io(#[from] io::Error),
    Missing,
    #[error("bad tag {0:?}")]
    Bad(String),
}

#[test]
fn enum_message_beside_transparent_variants() {
    let io = Tags::from(io_error("disk"));
    assert_eq!(io.to_string(), "disk");
    assert!(io.source().is_none());
    assert_eq!(Tags::Missing.to_string(), "failed to determine tags");
    assert_eq!(Tags::Bad("x".into()).to_string(), "bad tag \"x\"");
}
