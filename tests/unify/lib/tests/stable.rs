//! What holds with and without `provide`: messages, sources and conversions.

use std::backtrace::Backtrace;
use std::error::Error as _;
use std::io;

use faultmark_unify_lib::{other, Opaque, OtherBacktraces, Packed, Root, Transparent, Wrapped};

fn root() -> Root {
    Root {
        backtrace: Backtrace::disabled(),
    }
}

#[test]
fn messages_and_sources() {
    let transparent = Transparent(root());
    assert_eq!(transparent.to_string(), "root");
    assert!(transparent.source().is_none());

    let opaque = Opaque::from(io::Error::other("inner"));
    assert_eq!(opaque.to_string(), "inner");

    let wrapped = [Wrapped::Marked(root()), Wrapped::Plain(root())];
    for wrapped in &wrapped {
        assert_eq!(wrapped.to_string(), "root");
        assert!(wrapped.source().is_none());
    }

    let beside = OtherBacktraces::Beside {
        inner: root(),
        backtrace: other::Backtrace,
    };
    assert_eq!(
        beside.source().map(ToString::to_string).as_deref(),
        Some("root")
    );

    let packed = Packed {
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(packed.to_string(), "packed");
}
