//! Which backtrace a derived error hands out when asked through `request_ref`: its own field, an
//! optional field, or the one its source provides, and for enums the order in which a variant
//! asks its source and offers its own.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::{Backtrace, BacktraceStatus};
use std::error::{request_ref, Error as StdError};
use std::io;
use std::ptr;
use std::sync::Once;

use faultmark::Error;

/// `Backtrace::capture` reads the environment once, so every test that captures calls this first.
fn enable_backtraces() {
    static ENABLE: Once = Once::new();
    ENABLE.call_once(|| std::env::set_var("RUST_LIB_BACKTRACE", "1"));
}

fn requested<'a>(error: &'a (dyn StdError + 'static)) -> Option<&'a Backtrace> {
    request_ref::<Backtrace>(error)
}

/// Whether the error hands out exactly `expected`, the object and not merely an equal one.
fn provides(error: &(dyn StdError + 'static), expected: &Backtrace) -> bool {
    requested(error).is_some_and(|found| ptr::eq(found, expected))
}

fn trace() -> Backtrace {
    Backtrace::force_capture()
}

fn io_error() -> io::Error {
    io::Error::other("io")
}

// ---------------------------------------------------------------------------------------------
// Structs

#[derive(Error, Debug)]
#[error("own")]
struct Own {
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("own, qualified type, tuple field")]
struct OwnTuple(u8, std::backtrace::Backtrace);

#[derive(Error, Debug)]
#[error("marked")]
struct Marked {
    #[backtrace]
    trace: Backtrace,
}

#[derive(Error, Debug)]
#[error("optional")]
struct Optional {
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(Error, Debug)]
#[error("through the source")]
struct ThroughSource {
    #[source]
    #[backtrace]
    inner: Own,
}

#[derive(Error, Debug)]
#[error("through an optional source")]
struct ThroughOptionalSource {
    #[source]
    #[backtrace]
    inner: Option<Own>,
}

#[derive(Error, Debug)]
#[error("from and backtrace on one field")]
struct FromBacktrace(
    #[from]
    #[backtrace]
    Own,
);

#[derive(Error, Debug)]
#[error("source then own")]
struct SourceThenOwn<E> {
    #[source]
    inner: E,
    backtrace: Backtrace,
}

// Unlike an enum variant, a struct asks its source first also when its own field is marked.
#[derive(Error, Debug)]
#[error("source then marked")]
struct SourceThenMarked<E> {
    #[source]
    inner: E,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(Error, Debug)]
#[error("captured by from")]
struct CapturedByFrom {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("captured by from into an option")]
struct CapturedByFromOptional {
    #[from]
    cause: io::Error,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[test]
fn a_struct_provides_its_own_backtrace_field() {
    let own = Own { backtrace: trace() };
    assert!(provides(&own, &own.backtrace));

    let tuple = OwnTuple(0, trace());
    assert!(provides(&tuple, &tuple.1));
    assert_eq!(tuple.0, 0);

    let marked = Marked { trace: trace() };
    assert!(provides(&marked, &marked.trace));
}

#[test]
fn a_struct_provides_an_optional_backtrace_when_present() {
    let present = Optional {
        trace: Some(trace()),
    };
    assert!(provides(&present, present.trace.as_ref().unwrap()));
    assert!(requested(&Optional { trace: None }).is_none());
}

#[test]
fn a_struct_provides_the_backtrace_of_its_source() {
    let through = ThroughSource {
        inner: Own { backtrace: trace() },
    };
    assert!(provides(&through, &through.inner.backtrace));

    let optional = ThroughOptionalSource {
        inner: Some(Own { backtrace: trace() }),
    };
    assert!(provides(
        &optional,
        &optional.inner.as_ref().unwrap().backtrace
    ));
    assert!(requested(&ThroughOptionalSource { inner: None }).is_none());

    let converted = FromBacktrace::from(Own { backtrace: trace() });
    assert!(provides(&converted, &converted.0.backtrace));
}

#[test]
fn a_struct_asks_its_source_before_offering_its_own() {
    let both = SourceThenOwn {
        inner: Own { backtrace: trace() },
        backtrace: trace(),
    };
    assert!(provides(&both, &both.inner.backtrace));

    // A source without a backtrace leaves the request to the struct's own field.
    let fallback = SourceThenOwn {
        inner: io_error(),
        backtrace: trace(),
    };
    assert!(provides(&fallback, &fallback.backtrace));

    let marked = SourceThenMarked {
        inner: Own { backtrace: trace() },
        trace: Some(trace()),
    };
    assert!(provides(&marked, &marked.inner.backtrace));
    let marked_fallback = SourceThenMarked {
        inner: io_error(),
        trace: Some(trace()),
    };
    assert!(provides(
        &marked_fallback,
        marked_fallback.trace.as_ref().unwrap()
    ));
    let neither = SourceThenMarked {
        inner: io_error(),
        trace: None,
    };
    assert!(requested(&neither).is_none());
}

#[test]
fn from_captures_the_backtrace_that_is_provided() {
    enable_backtraces();
    let plain = CapturedByFrom::from(io_error());
    assert!(provides(&plain, &plain.backtrace));
    assert_eq!(plain.backtrace.status(), BacktraceStatus::Captured);
    assert!(plain.source().is_some());

    let optional = CapturedByFromOptional::from(io_error());
    let found = requested(&optional).expect("a backtrace");
    assert_eq!(found.status(), BacktraceStatus::Captured);
    assert_eq!(optional.cause.to_string(), "io");
}

// ---------------------------------------------------------------------------------------------
// Enums: one provide arm per variant

#[derive(Error, Debug)]
enum Arms {
    // No backtrace field: nothing is provided, even when the source has one.
    #[error("no backtrace")]
    NoBacktrace(#[source] Own),
    // A source and a field chosen for its type: the source is asked first.
    #[error("source first")]
    SourceFirst {
        #[source]
        inner: Own,
        trace: Backtrace,
    },
    #[error("source first, io")]
    SourceFirstIo {
        #[source]
        inner: io::Error,
        trace: Backtrace,
    },
    #[error("source first, optional source")]
    SourceFirstOptional {
        source: Option<Own>,
        backtrace: Backtrace,
    },
    // The source is the backtrace: only the source provides.
    #[error("only the source")]
    OnlySource(
        #[from]
        #[backtrace]
        Own,
    ),
    #[error("only the optional source")]
    OnlyOptionalSource {
        #[source]
        #[backtrace]
        inner: Option<Own>,
    },
    // A marked field beside the source: the source is not asked.
    #[error("own only")]
    OwnOnly {
        #[source]
        inner: Own,
        #[backtrace]
        trace: Backtrace,
    },
    #[error("own only, optional")]
    OwnOnlyOptional {
        #[source]
        inner: Own,
        #[backtrace]
        trace: Option<Backtrace>,
    },
    #[error("own, no source")]
    OwnNoSource(Backtrace),
    // A transparent variant forwards the request to its single field, as it forwards `source`.
    #[error(transparent)]
    Transparent(Own),
    #[error(transparent)]
    TransparentMarked(#[backtrace] Own),
}

fn own() -> Own {
    Own { backtrace: trace() }
}

#[test]
fn a_variant_without_a_backtrace_field_provides_nothing() {
    assert!(requested(&Arms::NoBacktrace(own())).is_none());
}

#[test]
fn a_transparent_variant_provides_what_its_field_provides() {
    for transparent in [Arms::Transparent(own()), Arms::TransparentMarked(own())] {
        let (Arms::Transparent(inner) | Arms::TransparentMarked(inner)) = &transparent else {
            unreachable!()
        };
        assert!(provides(&transparent, &inner.backtrace));
        assert_eq!(transparent.to_string(), "own");
        // The field's own source is the variant's: the field itself is not on the chain.
        assert!(transparent.source().is_none());
    }
}

#[test]
fn arm_two_asks_the_source_first() {
    let error = Arms::SourceFirst {
        inner: own(),
        trace: trace(),
    };
    let Arms::SourceFirst { inner, trace } = &error else {
        unreachable!()
    };
    assert!(provides(&error, &inner.backtrace));
    assert!(!provides(&error, trace));

    let io = Arms::SourceFirstIo {
        inner: io_error(),
        trace: self::trace(),
    };
    let Arms::SourceFirstIo { trace, .. } = &io else {
        unreachable!()
    };
    assert!(provides(&io, trace));

    let with = Arms::SourceFirstOptional {
        source: Some(own()),
        backtrace: self::trace(),
    };
    let Arms::SourceFirstOptional {
        source: Some(inner),
        ..
    } = &with
    else {
        unreachable!()
    };
    assert!(provides(&with, &inner.backtrace));
    let without = Arms::SourceFirstOptional {
        source: None,
        backtrace: self::trace(),
    };
    let Arms::SourceFirstOptional { backtrace, .. } = &without else {
        unreachable!()
    };
    assert!(provides(&without, backtrace));
}

#[test]
fn arm_three_provides_through_the_source_only() {
    let error = Arms::from(own());
    let Arms::OnlySource(inner) = &error else {
        panic!("From built another variant: {error:?}")
    };
    assert!(provides(&error, &inner.backtrace));

    let optional = Arms::OnlyOptionalSource { inner: Some(own()) };
    let Arms::OnlyOptionalSource { inner: Some(inner) } = &optional else {
        unreachable!()
    };
    assert!(provides(&optional, &inner.backtrace));
    assert!(requested(&Arms::OnlyOptionalSource { inner: None }).is_none());
}

#[test]
fn arm_four_does_not_ask_the_source() {
    let error = Arms::OwnOnly {
        inner: own(),
        trace: trace(),
    };
    let Arms::OwnOnly { inner, trace } = &error else {
        unreachable!()
    };
    assert!(provides(&error, trace));
    assert!(!provides(&error, &inner.backtrace));
    // The source is still the source.
    assert_eq!(
        error.source().map(ToString::to_string).as_deref(),
        Some("own")
    );

    let optional = Arms::OwnOnlyOptional {
        inner: own(),
        trace: Some(self::trace()),
    };
    let Arms::OwnOnlyOptional {
        trace: Some(trace), ..
    } = &optional
    else {
        unreachable!()
    };
    assert!(provides(&optional, trace));
    let absent = Arms::OwnOnlyOptional {
        inner: own(),
        trace: None,
    };
    assert!(requested(&absent).is_none());

    let no_source = Arms::OwnNoSource(self::trace());
    let Arms::OwnNoSource(trace) = &no_source else {
        unreachable!()
    };
    assert!(provides(&no_source, trace));
}

// ---------------------------------------------------------------------------------------------
// Generic types with backtraces

#[derive(Error, Debug)]
enum Generic<T> {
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
enum Captures {
    #[error("io")]
    Io {
        #[from]
        source: io::Error,
        backtrace: Backtrace,
    },
}

#[test]
fn generic_enum_arms() {
    let a: Generic<io::Error> = Generic::A;
    assert!(requested(&a).is_none());
    let b = Generic::B(own());
    let Generic::B(inner) = &b else {
        unreachable!()
    };
    assert!(provides(&b, &inner.backtrace));
    assert!(requested(&Generic::<io::Error>::B(io_error())).is_none());

    let c = Generic::C {
        src: Some(own()),
        backtrace: trace(),
    };
    let Generic::C {
        src: Some(inner), ..
    } = &c
    else {
        unreachable!()
    };
    assert!(provides(&c, &inner.backtrace));

    let c_io = Generic::C {
        src: Some(io_error()),
        backtrace: trace(),
    };
    let Generic::C { backtrace, .. } = &c_io else {
        unreachable!()
    };
    assert!(provides(&c_io, backtrace));
}

#[test]
fn an_enum_from_captures_the_backtrace_that_is_provided() {
    enable_backtraces();
    let error = Captures::from(io_error());
    let Captures::Io { backtrace, .. } = &error;
    assert!(provides(&error, backtrace));
    assert_eq!(backtrace.status(), BacktraceStatus::Captured);
}

// A derived error is a source like any other: the chain hands the root's backtrace up.
#[derive(Error, Debug)]
#[error("top")]
struct Top {
    #[from]
    #[backtrace]
    middle: ThroughSource,
}

#[test]
fn backtraces_travel_up_a_chain_of_sources() {
    let top = Top::from(ThroughSource { inner: own() });
    assert!(provides(&top, &top.middle.inner.backtrace));
}

// ---------------------------------------------------------------------------------------------
// Transparent structs: what the single field provides, its own backtrace or its source's

#[derive(Error, Debug)]
#[error(transparent)]
struct Opaque(Own);

#[derive(Error, Debug)]
#[error(transparent)]
struct OpaqueMarked {
    #[backtrace]
    inner: ThroughSource,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct OpaqueGeneric<T>(#[from] T);

#[derive(Error, Debug)]
#[error(transparent)]
struct OpaqueBoxed(Box<dyn StdError + Send + Sync>);

#[test]
fn a_transparent_struct_provides_what_its_field_provides() {
    let opaque = Opaque(own());
    assert!(provides(&opaque, &opaque.0.backtrace));
    // Walking the sources never reaches the field, so `provide` is the only way to its backtrace.
    assert!(opaque.source().is_none());

    let marked = OpaqueMarked {
        inner: ThroughSource { inner: own() },
    };
    assert!(provides(&marked, &marked.inner.inner.backtrace));

    let generic = OpaqueGeneric::from(own());
    assert!(provides(&generic, &generic.0.backtrace));
    assert!(requested(&OpaqueGeneric::from(io_error())).is_none());

    let boxed = OpaqueBoxed(Box::new(own()));
    let found = requested(&boxed).expect("the boxed error's backtrace");
    assert!(ptr::eq(found, requested(&*boxed.0).unwrap()));

    // Transparent all the way down: each layer forwards.
    let nested = OpaqueGeneric::from(Opaque(own()));
    assert!(provides(&nested, &nested.0 .0.backtrace));
}

// ---------------------------------------------------------------------------------------------
// Fields taken for their type's name: offered only when the type is the standard `Backtrace`

mod other {
    /// Another crate's backtrace, say: a type of the same name that is not the standard one.
    #[derive(Debug)]
    pub struct Backtrace;
}

#[derive(Error, Debug)]
#[error("another backtrace")]
struct OtherBacktrace {
    backtrace: other::Backtrace,
}

#[derive(Error, Debug)]
enum OtherBacktraceArms {
    #[error("alone")]
    Alone(other::Backtrace),
    #[error("beside a source")]
    BesideSource {
        #[source]
        inner: Own,
        backtrace: other::Backtrace,
    },
}

#[test]
fn a_field_of_another_backtrace_type_is_an_ordinary_field() {
    let other = OtherBacktrace {
        backtrace: other::Backtrace,
    };
    assert!(requested(&other).is_none());
    assert!(requested(&OtherBacktraceArms::Alone(other::Backtrace)).is_none());
    // The source is still asked first.
    let beside = OtherBacktraceArms::BesideSource {
        inner: own(),
        backtrace: other::Backtrace,
    };
    let OtherBacktraceArms::BesideSource { inner, .. } = &beside else {
        unreachable!()
    };
    assert!(provides(&beside, &inner.backtrace));
}

// A marked field need not be a `Backtrace` itself: anything that derefs to one is offered.
#[derive(Error, Debug)]
enum Derefs {
    #[error("boxed")]
    Boxed(#[backtrace] Box<Backtrace>),
    #[error("shared")]
    Shared {
        #[backtrace]
        trace: Option<std::sync::Arc<Backtrace>>,
    },
}

#[test]
fn a_marked_field_that_derefs_to_a_backtrace_is_offered() {
    let boxed = Derefs::Boxed(Box::new(trace()));
    let Derefs::Boxed(inner) = &boxed else {
        unreachable!()
    };
    assert!(provides(&boxed, inner));
    let shared = Derefs::Shared {
        trace: Some(std::sync::Arc::new(trace())),
    };
    let Derefs::Shared { trace: Some(inner) } = &shared else {
        unreachable!()
    };
    assert!(provides(&shared, inner));
}

/// No method of the user's changes where a request goes: a source whose type has its own
/// `faultmark_provide`, and a field of a type named `Backtrace` with its own `faultmark_offer`,
/// are still asked and offered as the derive means.
mod user_methods {
    use std::backtrace::Backtrace as StdBacktrace;
    use std::error::{request_ref, Request};

    #[derive(faultmark::Error, Debug)]
    #[error("inner")]
    pub struct Inner {
        #[backtrace]
        trace: StdBacktrace,
    }

    // Never called: generated code reaches the source through the error trait.
    #[allow(dead_code)]
    impl Inner {
        pub fn faultmark_provide(&self, _request: &mut Request<'_>) {
            panic!("the user's method was called");
        }
    }

    mod other {
        #[derive(Debug)]
        pub struct Backtrace;

        // Never called: the runtime's wrapper has a method of its own.
        #[allow(dead_code)]
        impl Backtrace {
            pub fn faultmark_offer(&self, _request: &mut std::error::Request<'_>) {
                panic!("the user's method was called");
            }
        }
    }

    #[derive(faultmark::Error, Debug)]
    pub enum Outer {
        #[error("wrapped")]
        Wrapped {
            #[source]
            #[backtrace]
            inner: Inner,
        },
        #[error("other")]
        Other { backtrace: other::Backtrace },
    }

    #[test]
    fn the_source_is_asked_and_another_backtrace_type_ignored() {
        let outer = Outer::Wrapped {
            inner: Inner {
                trace: StdBacktrace::disabled(),
            },
        };
        let Outer::Wrapped { inner } = &outer else {
            unreachable!()
        };
        assert!(std::ptr::eq(
            request_ref::<StdBacktrace>(&outer).unwrap(),
            &inner.trace
        ));
        assert!(request_ref::<StdBacktrace>(&Outer::Other {
            backtrace: other::Backtrace
        })
        .is_none());
    }
}
