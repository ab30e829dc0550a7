//! No name of the user's changes what the generated code calls: field types with inherent methods
//! named like the support items, traits in scope with blanket impls of those names, and an
//! `as_ref` that takes `self`. The messages are the fields' own `Display`, and the source chains
//! keep every level.

#![deny(warnings)]
#![allow(dead_code)]
// `as_ref` taking `self` is the point of one of the traits below.
#![allow(clippy::wrong_self_convention)]

mod support;

use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::path::PathBuf;

/// An error type whose inherent methods are named like what generated code used to call or
/// calls now; each of them would give the wrong message or skip a level of the chain.
#[derive(Debug)]
pub struct Tricky {
    inner: io::Error,
}

impl Tricky {
    fn new() -> Tricky {
        Tricky {
            inner: io::Error::new(io::ErrorKind::Other, "inner"),
        }
    }
    pub fn as_display(&self) -> &'static str {
        "wrong: inherent as_display"
    }
    pub fn as_dyn_error(&self) -> &(dyn StdError + 'static) {
        &self.inner
    }
    pub fn faultmark_display(&self) -> &'static str {
        "wrong: inherent faultmark_display"
    }
    pub fn faultmark_source(&self) -> &(dyn StdError + 'static) {
        &self.inner
    }
    pub fn display(&self) -> &'static str {
        "wrong: inherent display"
    }
    pub fn source(&self) -> &'static str {
        "wrong: inherent source"
    }
}

impl fmt::Display for Tricky {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("tricky")
    }
}

impl StdError for Tricky {
    fn source(&self) -> Option<&(dyn StdError + 'static)> {
        Some(&self.inner)
    }
}

/// A user type named `Path` with a `Display` and inherent methods of the same names.
#[derive(Debug)]
pub struct Path;

impl Path {
    pub fn display(&self) -> &'static str {
        "wrong: inherent display"
    }
    pub fn faultmark_display(&self) -> &'static str {
        "wrong: inherent faultmark_display"
    }
}

impl fmt::Display for Path {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("user path")
    }
}

/// Traits in scope with blanket impls of the names generated code used to call, and of the
/// names of the support functions.
mod traits {
    use std::error::Error as StdError;

    pub trait AsDisplay {
        fn as_display(&self) -> &'static str {
            "wrong: trait as_display"
        }
        fn display(&self) -> &'static str {
            "wrong: trait display"
        }
    }
    impl<T: ?Sized> AsDisplay for T {}

    pub trait AsDynError {
        fn as_dyn_error(&self) -> &(dyn StdError + 'static);
        fn source(&self) -> Option<&(dyn StdError + 'static)>;
    }
    impl<T: ?Sized> AsDynError for T {
        fn as_dyn_error(&self) -> &(dyn StdError + 'static) {
            &super::OTHER
        }
        fn source(&self) -> Option<&(dyn StdError + 'static)> {
            Some(&super::OTHER)
        }
    }

    /// `as_ref` by value is found before the inherent `Option::as_ref` on an `Option` place.
    pub trait AsRefByValue: Sized {
        fn as_ref(self) -> Option<&'static (dyn StdError + 'static)> {
            Some(&super::OTHER)
        }
    }
    impl<T> AsRefByValue for T {}

    /// The support methods' names, on the user's own types only.
    pub trait Own {
        fn faultmark_source(&self) -> &'static str {
            "wrong: trait faultmark_source"
        }
        fn faultmark_display(&self) -> &'static str {
            "wrong: trait faultmark_display"
        }
    }
    impl Own for super::Tricky {}
    impl Own for super::Path {}
    impl Own for std::path::PathBuf {}
    impl Own for std::io::Error {}
}

#[derive(Debug)]
pub struct Other;

impl fmt::Display for Other {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("wrong: another error")
    }
}

impl StdError for Other {}

static OTHER: Other = Other;

mod derived {
    // Every name above in scope where the derive expands.
    #[allow(unused_imports)]
    use super::traits::{AsDisplay, AsDynError, AsRefByValue, Own};
    use super::{Path, Tricky};
    use faultmark::Error;
    use std::path::PathBuf;

    #[derive(Error, Debug)]
    #[error("shown: {tricky} {path} {buf}")]
    pub struct Shown {
        pub tricky: Tricky,
        pub path: Path,
        pub buf: PathBuf,
    }

    #[derive(Error, Debug)]
    #[error("marked")]
    pub struct Marked {
        #[source]
        pub cause: Tricky,
    }

    #[derive(Error, Debug)]
    #[error("optional")]
    pub struct Optional {
        #[source]
        pub cause: Option<Tricky>,
    }

    #[derive(Error, Debug)]
    #[error(transparent)]
    pub struct Forwarded(pub Tricky);

    #[derive(Error, Debug)]
    pub enum Variants {
        #[error("variant {0}")]
        Shown(Tricky),
        #[error("caused")]
        Caused(#[from] Tricky),
        #[error("optional")]
        Optional { source: Option<Tricky> },
        #[error(transparent)]
        Forwarded { inner: super::Boxed },
        #[error("at {0}")]
        At(Path),
    }
}

type Boxed = Box<dyn StdError + Send + Sync>;

use derived::{Forwarded, Marked, Optional, Shown, Variants};

#[test]
fn messages_are_the_fields_own_display() {
    let shown = Shown {
        tricky: Tricky::new(),
        path: Path,
        buf: PathBuf::from("/b"),
    };
    assert_eq!(shown.to_string(), "shown: tricky user path /b");
    assert_eq!(Variants::Shown(Tricky::new()).to_string(), "variant tricky");
    assert_eq!(Variants::At(Path).to_string(), "at user path");
    assert_eq!(Forwarded(Tricky::new()).to_string(), "tricky");
}

#[test]
fn source_chains_keep_every_level() {
    let marked = Marked {
        cause: Tricky::new(),
    };
    assert_eq!(support::chain(&marked), ["marked", "tricky", "inner"]);
    let optional = Optional {
        cause: Some(Tricky::new()),
    };
    assert_eq!(support::chain(&optional), ["optional", "tricky", "inner"]);
    assert!(Optional { cause: None }.source().is_none());
    // Transparent: the source is the field's own source.
    assert_eq!(
        support::chain(&Forwarded(Tricky::new())),
        ["tricky", "inner"]
    );
    assert_eq!(
        support::chain(&Variants::from(Tricky::new())),
        ["caused", "tricky", "inner"]
    );
    let optional = Variants::Optional {
        source: Some(Tricky::new()),
    };
    assert_eq!(support::chain(&optional), ["optional", "tricky", "inner"]);
    let boxed: Boxed = Box::new(Marked {
        cause: Tricky::new(),
    });
    let forwarded = Variants::Forwarded { inner: boxed };
    assert_eq!(support::chain(&forwarded), ["marked", "tricky", "inner"]);
}
