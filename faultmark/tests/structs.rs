//! What a user of a derived struct observes: its message, its source and the chain below it, the
//! conversion from its `#[from]` field, and the same for generic structs whose bounds nobody
//! wrote.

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

// ---------------------------------------------------------------------------------------------
// Messages and transparency

#[derive(Error, Debug)]
#[error("disk full")]
struct DiskFull;

#[derive(Error, Debug)]
#[error("tuple without placeholders")]
struct TupleMessage(u8, String);

#[derive(Error, Debug)]
#[error("named without placeholders")]
struct NamedMessage {
    code: u16,
}

#[derive(Error, Debug)]
#[error("cannot open the configuration")]
struct OpenFailed {
    #[source]
    cause: io::Error,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct TransparentTuple(OpenFailed);

#[derive(Error, Debug)]
#[error(transparent)]
struct TransparentNamed {
    inner: OpenFailed,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct TransparentBoxed(Box<dyn StdError + Send + Sync>);

#[test]
fn display_prints_the_message() {
    assert_eq!(DiskFull.to_string(), "disk full");
    assert_eq!(
        TupleMessage(1, "x".into()).to_string(),
        "tuple without placeholders"
    );
    assert_eq!(
        NamedMessage { code: 7 }.to_string(),
        "named without placeholders"
    );
    // The formatter's options belong to the caller's format string, not to the message.
    assert_eq!(format!("[{DiskFull}]"), "[disk full]");
    assert_eq!(NamedMessage { code: 7 }.code, 7);
}

#[test]
fn a_struct_without_a_source_has_none() {
    assert!(DiskFull.source().is_none());
    assert!(TupleMessage(0, String::new()).source().is_none());
}

#[test]
fn transparent_structs_forward_display_and_source() {
    let tuple = TransparentTuple(OpenFailed {
        cause: io_error("denied"),
    });
    assert_eq!(tuple.to_string(), "cannot open the configuration");
    // Forwarded, not wrapped: the source is the inner error's source, not the inner error.
    assert!(is_same(tuple.source(), &tuple.0.cause));

    let named = TransparentNamed {
        inner: OpenFailed {
            cause: io_error("gone"),
        },
    };
    assert_eq!(named.to_string(), "cannot open the configuration");
    assert!(is_same(named.source(), &named.inner.cause));

    // Through a box the forwarding reaches the boxed error's own message and source.
    let boxed = TransparentBoxed(Box::new(OpenFailed {
        cause: io_error("boxed"),
    }));
    assert_eq!(boxed.to_string(), "cannot open the configuration");
    assert_eq!(
        boxed.source().map(ToString::to_string).as_deref(),
        Some("boxed")
    );

    // A leaf behind a transparent wrapper leaves it without a source.
    let leaf = TransparentBoxed(Box::new(DiskFull));
    assert_eq!(leaf.to_string(), "disk full");
    assert!(leaf.source().is_none());
}

// ---------------------------------------------------------------------------------------------
// Sources

#[derive(Error, Debug)]
#[error("by attribute")]
struct ByAttribute {
    #[source]
    cause: io::Error,
    attempt: u32,
}

#[derive(Error, Debug)]
#[error("by from")]
struct ByFrom {
    #[from]
    cause: io::Error,
}

#[derive(Error, Debug)]
#[error("by name")]
struct ByName {
    attempt: u32,
    source: io::Error,
}

#[derive(Error, Debug)]
#[error("tuple source")]
struct TupleSource(u32, #[source] io::Error);

#[derive(Error, Debug)]
#[error("maybe caused")]
struct MaybeCaused {
    #[source]
    cause: Option<io::Error>,
}

#[derive(Error, Debug)]
#[error("maybe by name")]
struct MaybeByName {
    source: Option<OpenFailed>,
}

#[derive(Error, Debug)]
#[error("boxed source")]
struct BoxedSource {
    #[source]
    cause: Box<dyn StdError + Send + Sync>,
}

#[derive(Error, Debug)]
#[error("optional boxed source")]
struct OptionalBoxedSource(#[source] Option<Box<dyn StdError + Send + Sync + 'static>>);

#[test]
fn source_is_the_marked_field() {
    let by_attribute = ByAttribute {
        cause: io_error("a"),
        attempt: 3,
    };
    assert!(is_same(by_attribute.source(), &by_attribute.cause));
    assert_eq!(by_attribute.attempt, 3);

    let by_from = ByFrom {
        cause: io_error("b"),
    };
    assert!(is_same(by_from.source(), &by_from.cause));

    let by_name = ByName {
        attempt: 1,
        source: io_error("c"),
    };
    assert!(is_same(by_name.source(), &by_name.source));
    assert_eq!(by_name.attempt, 1);

    let tuple = TupleSource(9, io_error("d"));
    assert!(is_same(tuple.source(), &tuple.1));
    assert_eq!(tuple.0, 9);
}

#[test]
fn optional_sources_are_none_when_absent() {
    let absent = MaybeCaused { cause: None };
    assert!(absent.source().is_none());
    let present = MaybeCaused {
        cause: Some(io_error("present")),
    };
    assert!(is_same(present.source(), present.cause.as_ref().unwrap()));

    assert!(MaybeByName { source: None }.source().is_none());
    let named = MaybeByName {
        source: Some(OpenFailed {
            cause: io_error("x"),
        }),
    };
    assert!(is_same(named.source(), named.source.as_ref().unwrap()));

    assert!(OptionalBoxedSource(None).source().is_none());
    let boxed = OptionalBoxedSource(Some(Box::new(io_error("inner"))));
    assert_eq!(
        boxed.source().map(ToString::to_string).as_deref(),
        Some("inner")
    );
}

#[test]
fn boxed_trait_objects_serve_as_sources() {
    let boxed = BoxedSource {
        cause: Box::new(io_error("boxed")),
    };
    // The source is the boxed error itself, so it can be downcast to its concrete type.
    let source = boxed.source().expect("a source");
    let io = source
        .downcast_ref::<io::Error>()
        .expect("the boxed io::Error");
    assert_eq!(io.to_string(), "boxed");
    assert!(std::ptr::eq(
        io,
        boxed.cause.downcast_ref::<io::Error>().unwrap()
    ));
}

#[derive(Error, Debug)]
#[error("request failed")]
struct RequestFailed {
    #[source]
    cause: Connect,
}

#[derive(Error, Debug)]
#[error("cannot connect")]
struct Connect(#[from] Resolve);

#[derive(Error, Debug)]
#[error("cannot resolve the host")]
struct Resolve {
    source: Option<io::Error>,
}

#[test]
fn the_chain_walks_down_to_the_root() {
    let error = RequestFailed {
        cause: Connect::from(Resolve {
            source: Some(io_error("no route")),
        }),
    };
    assert_eq!(
        chain(&error),
        [
            "request failed",
            "cannot connect",
            "cannot resolve the host",
            "no route"
        ]
    );

    let shorter = RequestFailed {
        cause: Connect(Resolve { source: None }),
    };
    assert_eq!(
        chain(&shorter),
        [
            "request failed",
            "cannot connect",
            "cannot resolve the host"
        ]
    );

    // Transparent layers vanish from the chain: their message and source are the inner ones.
    let wrapped = TransparentBoxed(Box::new(error));
    assert_eq!(chain(&wrapped).len(), 4);
    assert_eq!(chain(&wrapped)[0], "request failed");
}

// ---------------------------------------------------------------------------------------------
// From

#[derive(Error, Debug)]
#[error("read failed")]
struct ReadFailed(#[from] io::Error);

#[derive(Error, Debug)]
#[error("optional from")]
struct OptionalFrom {
    #[from]
    cause: Option<io::Error>,
}

#[derive(Error, Debug)]
#[error("from with backtrace")]
struct FromWithBacktrace {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("from with optional backtrace")]
struct FromWithOptionalBacktrace {
    #[from]
    cause: io::Error,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(Error, Debug)]
#[error("from with qualified backtrace")]
struct FromWithQualifiedBacktrace(#[from] fmt::Error, std::backtrace::Backtrace);

// A from field that is also the backtrace field is initialised once, from the source alone.
#[derive(Error, Debug)]
#[error("from and backtrace on one field")]
struct FromIsBacktrace {
    #[from]
    #[backtrace]
    cause: OpenFailed,
}

fn read(fail: bool) -> Result<u8, ReadFailed> {
    if fail {
        Err(io_error("eof"))?;
    }
    Ok(1)
}

#[test]
fn from_converts_the_from_fields_type() {
    let error = ReadFailed::from(io_error("eof"));
    assert_eq!(error.0.to_string(), "eof");
    assert!(is_same(error.source(), &error.0));

    let converted: ReadFailed = io_error("into").into();
    assert_eq!(converted.0.to_string(), "into");

    assert_eq!(read(false).unwrap(), 1);
    let failed = read(true).unwrap_err();
    assert_eq!(chain(&failed), ["read failed", "eof"]);
}

#[test]
fn an_optional_from_field_converts_from_the_inner_type() {
    let error = OptionalFrom::from(io_error("wrapped"));
    assert_eq!(
        error.cause.as_ref().map(ToString::to_string).as_deref(),
        Some("wrapped")
    );
    assert!(is_same(error.source(), error.cause.as_ref().unwrap()));
}

#[test]
fn from_captures_a_backtrace_into_the_distinct_field() {
    enable_backtraces();

    let plain = FromWithBacktrace::from(io_error("plain"));
    assert_eq!(plain.backtrace.status(), BacktraceStatus::Captured);
    assert_eq!(plain.source.to_string(), "plain");
    assert!(is_same(plain.source(), &plain.source));

    let optional = FromWithOptionalBacktrace::from(io_error("optional"));
    let trace = optional.trace.as_ref().expect("a captured backtrace");
    assert_eq!(trace.status(), BacktraceStatus::Captured);
    assert_eq!(optional.cause.to_string(), "optional");

    let qualified = FromWithQualifiedBacktrace::from(fmt::Error);
    assert_eq!(qualified.1.status(), BacktraceStatus::Captured);
    assert!(qualified.source().is_some());

    // The capture happens in `from`, so the backtrace names the test that converted.
    let frames = format!("{}", plain.backtrace);
    assert!(
        frames.contains("from_captures_a_backtrace_into_the_distinct_field"),
        "{frames}"
    );
}

#[test]
fn a_from_field_that_is_the_backtrace_is_the_only_field_set() {
    let error = FromIsBacktrace::from(OpenFailed {
        cause: io_error("both"),
    });
    assert!(is_same(error.source(), &error.cause));
    assert_eq!(
        chain(&error),
        [
            "from and backtrace on one field",
            "cannot open the configuration",
            "both"
        ]
    );
}

// ---------------------------------------------------------------------------------------------
// Generic structs: the bounds the generated bodies need are inferred

#[derive(Error, Debug)]
#[error("wrapped")]
struct Wrapped<T> {
    #[source]
    inner: T,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct Opaque<T>(#[from] T);

#[derive(Error, Debug)]
#[error("maybe wrapped")]
struct MaybeWrapped<T> {
    source: Option<T>,
}

#[derive(Error, Debug)]
#[error("{0} (attempt {1})")]
struct Shown<T, U>(T, U);

#[derive(Error, Debug)]
#[error("{name}: {len} bytes")]
struct Mixed<'a, T, const N: usize> {
    name: &'a str,
    len: usize,
    data: [u8; N],
    #[source]
    inner: T,
}

#[derive(Error, Debug)]
#[error("{0:?}")]
struct Defaulted<T = u8, const N: usize = 2>(Vec<T>, [u8; N]);

#[rustfmt::skip]
#[derive(Error, Debug)]
#[error("where without comma: {0}")]
struct WhereNoComma<T>(#[source] T)
where
    T: Clone + Display
;

#[derive(Error, Debug)]
#[error("where with comma")]
struct WhereTrailingComma<T, U>
where
    T: Clone,
    U: Debug + 'static,
{
    #[source]
    inner: T,
    extra: U,
}

#[derive(Error, Debug)]
#[error("bounded in place")]
struct BoundedInPlace<T: StdError + Clone>(#[from] T);

#[derive(Debug, Clone, PartialEq)]
struct Clonable(&'static str);

impl Display for Clonable {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Clonable {}

#[test]
fn a_generic_source_field_works_with_io_error() {
    let error = Wrapped {
        inner: io_error("generic"),
    };
    assert_eq!(chain(&error), ["wrapped", "generic"]);
    assert!(is_same(error.source(), &error.inner));

    // The same struct over another error type, and nested in itself.
    let nested = Wrapped {
        inner: Wrapped { inner: DiskFull },
    };
    assert_eq!(chain(&nested), ["wrapped", "wrapped", "disk full"]);

    assert!(MaybeWrapped::<io::Error> { source: None }
        .source()
        .is_none());
    let some = MaybeWrapped {
        source: Some(io_error("inside")),
    };
    assert_eq!(chain(&some), ["maybe wrapped", "inside"]);
}

#[test]
fn a_generic_transparent_struct_converts_and_forwards() {
    let opaque = Opaque::from(ByAttribute {
        cause: io_error("deep"),
        attempt: 0,
    });
    assert_eq!(opaque.to_string(), "by attribute");
    assert!(is_same(opaque.source(), &opaque.0.cause));

    let io: Opaque<io::Error> = io_error("leaf").into();
    assert_eq!(io.to_string(), "leaf");
    assert!(io.source().is_none());

    // Boxed as a trait object, which needs the Error impl's inferred bounds to hold.
    let boxed: Box<dyn StdError + Send + Sync> = Box::new(Opaque(DiskFull));
    assert_eq!(boxed.to_string(), "disk full");
}

#[test]
fn generic_fields_in_messages_get_display_bounds() {
    assert_eq!(Shown("bad input", 2).to_string(), "bad input (attempt 2)");
    assert_eq!(Shown(1.5, 'x').to_string(), "1.5 (attempt x)");
    assert_eq!(Defaulted(vec![1u8, 2], [0, 0]).to_string(), "[1, 2]");
    assert_eq!(Defaulted::<char, 1>(vec!['z'], [0]).to_string(), "['z']");
}

#[test]
fn lifetimes_and_const_generics_beside_type_parameters() {
    let name = String::from("cache");
    let error = Mixed {
        name: &name,
        len: 4,
        data: [0u8; 3],
        inner: io_error("full"),
    };
    assert_eq!(error.to_string(), "cache: 4 bytes");
    // The borrow keeps the error from being `'static`, so the source is checked directly.
    assert!(is_same(error.source(), &error.inner));
    assert_eq!(error.data.len(), 3);
}

#[test]
fn user_where_clauses_with_and_without_trailing_comma() {
    let no_comma = WhereNoComma(Clonable("clonable"));
    assert_eq!(no_comma.to_string(), "where without comma: clonable");
    assert!(is_same(no_comma.source(), &no_comma.0));

    let comma = WhereTrailingComma {
        inner: Clonable("c"),
        extra: 5u8,
    };
    assert_eq!(chain(&comma), ["where with comma", "c"]);
    assert_eq!(comma.extra, 5);

    let bounded = BoundedInPlace::from(Clonable("in place"));
    assert_eq!(bounded.0, Clonable("in place"));
    assert_eq!(chain(&bounded), ["bounded in place", "in place"]);
}

/// A field written `r#source` keeps the name `source` without becoming the cause, in a message by
/// its name and by the shorthand, beside a real cause or without one.
mod raw_source_is_no_cause {
    use std::error::Error as _;
    use std::io;

    #[derive(faultmark::Error, Debug)]
    #[error("cannot parse {source:?} ({})", .source.len())]
    struct Parse {
        r#source: String,
    }

    #[derive(faultmark::Error, Debug)]
    enum Load {
        #[error("cannot load {source}")]
        Read {
            r#source: String,
            #[source]
            cause: io::Error,
        },
    }

    #[test]
    fn keeps_the_field_and_has_no_source() {
        let parse = Parse {
            source: "x =".into(),
        };
        assert!(parse.source().is_none());
        assert_eq!(parse.to_string(), "cannot parse \"x =\" (3)");

        let load = Load::Read {
            source: "app.toml".into(),
            cause: io::Error::other("gone"),
        };
        assert_eq!(load.to_string(), "cannot load app.toml");
        assert_eq!(load.source().unwrap().to_string(), "gone");
    }
}
