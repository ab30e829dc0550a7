//! The library's errors, built with `provide` because this crate turned the feature on: each
//! hands out the backtrace a hand-written `provide` would, and the shapes that cannot offer one
//! hand out none.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error};
use std::io;
use std::ptr;
use std::sync::Arc;

use faultmark_unify_lib::{
    other, FromMacro, Generic, Io, Marked, Opaque, OtherBacktrace, OtherBacktraces, Packed, Root,
    Transparent, Wrapped,
};

fn requested<'a>(error: &'a (dyn Error + 'static)) -> Option<&'a Backtrace> {
    request_ref::<Backtrace>(error)
}

fn provides(error: &(dyn Error + 'static), expected: &Backtrace) -> bool {
    requested(error).is_some_and(|found| ptr::eq(found, expected))
}

fn root() -> Root {
    Root {
        backtrace: Backtrace::force_capture(),
    }
}

#[test]
fn transparent_types_forward_to_their_field() {
    let transparent = Transparent(root());
    assert!(provides(&transparent, &transparent.0.backtrace));

    let opaque = Opaque::from(root());
    assert!(provides(&opaque, &opaque.0.backtrace));
    assert!(requested(&Opaque::from(io::Error::other("none"))).is_none());

    for wrapped in [Wrapped::Marked(root()), Wrapped::Plain(root())] {
        let (Wrapped::Marked(inner) | Wrapped::Plain(inner)) = &wrapped else {
            unreachable!()
        };
        assert!(provides(&wrapped, &inner.backtrace));
    }
    let boxed = Wrapped::Boxed(Box::new(root()));
    let Wrapped::Boxed(inner) = &boxed else {
        unreachable!()
    };
    assert!(provides(&boxed, requested(&**inner).unwrap()));
}

#[test]
fn fields_that_are_no_standard_backtrace_are_not_offered() {
    assert!(requested(&OtherBacktrace {
        backtrace: other::Backtrace
    })
    .is_none());
    assert!(requested(&OtherBacktraces::Alone(other::Backtrace)).is_none());
    let beside = OtherBacktraces::Beside {
        inner: root(),
        backtrace: other::Backtrace,
    };
    let OtherBacktraces::Beside { inner, .. } = &beside else {
        unreachable!()
    };
    assert!(provides(&beside, &inner.backtrace));
    assert!(requested(&Packed {
        backtrace: Backtrace::force_capture()
    })
    .is_none());
}

#[test]
fn marked_fields_are_offered_through_what_holds_them() {
    let boxed = Marked::Boxed(Box::new(Backtrace::force_capture()));
    let Marked::Boxed(inner) = &boxed else {
        unreachable!()
    };
    assert!(provides(&boxed, inner));

    let shared = Marked::Shared {
        trace: Some(Arc::new(Backtrace::force_capture())),
    };
    let Marked::Shared { trace: Some(inner) } = &shared else {
        unreachable!()
    };
    assert!(provides(&shared, inner));
    assert!(requested(&Marked::Shared { trace: None }).is_none());

    // Borrowed for 'static here, as `request_ref` needs an error that is `'static`.
    let leaked: &'static Backtrace = Box::leak(Box::new(Backtrace::force_capture()));
    assert!(provides(&Marked::Borrowed(leaked), leaked));

    let source = Marked::Source(root());
    let Marked::Source(inner) = &source else {
        unreachable!()
    };
    assert!(provides(&source, &inner.backtrace));
}

#[test]
fn generic_macro_written_and_converted_types() {
    let generic = Generic {
        inner: root(),
        trace: Some(Backtrace::force_capture()),
        codes: [1, 2],
    };
    assert!(provides(&generic, &generic.inner.backtrace));
    let fallback = Generic {
        inner: io::Error::other("no backtrace"),
        trace: Some(Backtrace::force_capture()),
        codes: [],
    };
    assert!(provides(&fallback, fallback.trace.as_ref().unwrap()));

    let made = FromMacro {
        trace: Backtrace::force_capture(),
    };
    assert!(provides(&made, &made.trace));

    let io = Io::from(io::Error::other("eof"));
    assert!(provides(&io, io.backtrace()));
}
