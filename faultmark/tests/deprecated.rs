//! Deprecated error types, variants and fields: the generated impls use them, and like the
//! standard library's own derives they must not warn about it (this crate denies warnings).

#![deny(warnings)]

mod support;

use std::error::Error as StdError;
use std::io;

use faultmark::Error;

fn io_error() -> io::Error {
    io::Error::new(io::ErrorKind::Other, "disk")
}

#[deprecated]
#[derive(Error, Debug)]
#[error("old unit")]
pub struct OldUnit;

#[deprecated(note = "use something else")]
#[derive(Error, Debug)]
#[error("old {code}")]
pub struct OldWithSource {
    code: u8,
    #[source]
    cause: io::Error,
}

#[deprecated]
#[derive(Error, Debug)]
pub enum OldEnum {
    #[error("first")]
    First,
    #[error(transparent)]
    Io(#[from] io::Error),
}

#[derive(Error, Debug)]
#[error("fields {value}")]
pub struct DeprecatedFields {
    #[deprecated]
    #[source]
    cause: io::Error,
    #[deprecated]
    value: u8,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct DeprecatedTransparent(#[deprecated] io::Error);

#[derive(Error, Debug)]
#[error("converted")]
pub struct DeprecatedFrom {
    #[deprecated]
    #[from]
    source: io::Error,
}

#[derive(Error, Debug)]
pub enum DeprecatedVariants {
    #[deprecated]
    #[error("old {0}")]
    Old(u8),
    #[error("new {x}")]
    New {
        #[deprecated]
        x: u8,
    },
    #[deprecated]
    #[error(transparent)]
    Io(#[from] io::Error),
}

/// A deprecated error type of someone else's, which this crate still uses where it allows that.
#[deprecated]
#[derive(Debug)]
pub struct LegacyError;

#[allow(deprecated)]
impl std::fmt::Display for LegacyError {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("legacy")
    }
}

#[allow(deprecated)]
impl StdError for LegacyError {}

/// The allow on the fields covers the derive's impls, which repeat the fields' types.
#[derive(Error, Debug)]
pub enum UsesLegacy {
    #[error("converted")]
    Converted(
        #[allow(deprecated)]
        #[from]
        LegacyError,
    ),
    #[error("wrapped")]
    Wrapped {
        #[allow(deprecated)]
        #[source]
        cause: Box<LegacyError>,
    },
}

#[test]
#[allow(deprecated)]
fn deprecated_items_behave() {
    assert_eq!(OldUnit.to_string(), "old unit");
    let with_source = OldWithSource {
        code: 3,
        cause: io_error(),
    };
    assert_eq!(support::chain(&with_source), ["old 3", "disk"]);
    assert_eq!(OldEnum::from(io_error()).to_string(), "disk");
    assert_eq!(OldEnum::First.to_string(), "first");
    let fields = DeprecatedFields {
        cause: io_error(),
        value: 9,
    };
    assert_eq!(support::chain(&fields), ["fields 9", "disk"]);
    assert_eq!(DeprecatedTransparent(io_error()).to_string(), "disk");
    assert_eq!(
        DeprecatedFrom::from(io_error())
            .source()
            .unwrap()
            .to_string(),
        "disk"
    );
    assert_eq!(DeprecatedVariants::Old(1).to_string(), "old 1");
    assert_eq!(DeprecatedVariants::New { x: 2 }.to_string(), "new 2");
    assert_eq!(DeprecatedVariants::from(io_error()).to_string(), "disk");
    assert_eq!(
        support::chain(&UsesLegacy::from(LegacyError)),
        ["converted", "legacy"]
    );
    let wrapped = UsesLegacy::Wrapped {
        cause: Box::new(LegacyError),
    };
    assert_eq!(support::chain(&wrapped), ["wrapped", "legacy"]);
}
