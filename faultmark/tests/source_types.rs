//! Sources whose type can be no pointer to an error object: one of the type's parameters, or a
//! path into the standard library without generic arguments (`::core::fmt::Error`; written from
//! `std` without the `::`, it may be a user's module). The derive hands such a field on as it is,
//! so `source()` must give the very field, by every route a field becomes the source (marked,
//! converted from, named, optional, forwarded to), in structs, enums and types with lifetimes
//! beside the parameter; and the same for the paths that only look like the standard library's.

#![deny(warnings)]

mod support;

use support::Leaf;

use std::error::Error as StdError;
use std::fmt;

use faultmark::Error;

fn io_error() -> std::io::Error {
    std::io::Error::new(std::io::ErrorKind::Other, "disk")
}

fn parse_error() -> std::num::ParseIntError {
    "x".parse::<u8>().unwrap_err()
}

#[derive(Error, Debug)]
#[error("marked")]
pub struct Marked {
    #[source]
    cause: std::io::Error,
}

#[derive(Error, Debug)]
#[error("converted")]
pub struct Converted(#[from] ::core::num::ParseIntError);

#[derive(Error, Debug)]
#[error("named")]
pub struct Named {
    source: ::std::fmt::Error,
}

#[derive(Error, Debug)]
#[error("optional")]
pub struct Optional {
    #[source]
    cause: Option<core::fmt::Error>,
}

#[derive(Error, Debug)]
#[error("borrowed {label}")]
pub struct Borrowed<'a, E> {
    label: &'a str,
    #[source]
    cause: E,
}

#[derive(Error, Debug)]
#[error("maybe")]
pub struct Maybe<'a, E: 'a> {
    #[source]
    cause: Option<E>,
    label: &'a str,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Through<E>(#[from] E);

#[derive(Error, Debug)]
pub enum Variants<'a, E> {
    #[error("io")]
    Io(#[from] std::io::Error),
    #[error("parse")]
    Parse {
        #[source]
        cause: std::num::ParseIntError,
    },
    #[error("named")]
    Named { source: E, label: &'a str },
    #[error("optional")]
    Optional(#[source] Option<E>),
    #[error("optional std")]
    OptionalStd(#[source] Option<std::fmt::Error>),
    #[error(transparent)]
    Forwarded(E),
    #[error("none")]
    Nothing,
}

/// The source an error gives, and the object it should be.
fn gives<T: StdError + 'static>(error: &dyn StdError, expected: &T) -> bool {
    support::is_same(error.source(), expected)
}

#[test]
fn sources_are_the_fields_themselves() {
    let marked = Marked { cause: io_error() };
    let converted = Converted::from(parse_error());
    let named = Named { source: fmt::Error };
    let optional = Optional {
        cause: Some(fmt::Error),
    };
    let borrowed = Borrowed {
        label: "b",
        cause: Leaf,
    };
    let maybe = Maybe {
        cause: Some(io_error()),
        label: "m",
    };
    let cases: Vec<(&dyn StdError, bool, &[&str])> = vec![
        (&marked, gives(&marked, &marked.cause), &["marked", "disk"]),
        (
            &converted,
            gives(&converted, &converted.0),
            &["converted", "invalid digit found in string"],
        ),
        (
            &named,
            gives(&named, &named.source),
            &["named", "an error occurred when formatting an argument"],
        ),
        (
            &optional,
            gives(&optional, optional.cause.as_ref().unwrap()),
            &["optional", "an error occurred when formatting an argument"],
        ),
        (
            &borrowed,
            gives(&borrowed, &borrowed.cause),
            &["borrowed b", "leaf"],
        ),
        (
            &maybe,
            gives(&maybe, maybe.cause.as_ref().unwrap()),
            &["maybe", "disk"],
        ),
    ];
    for (error, same, chain) in &cases {
        assert!(same, "{error:?}");
        assert_eq!(support::chain(*error), *chain, "{error:?}");
    }
    assert!(Optional { cause: None }.source().is_none());
    let none: Maybe<Leaf> = Maybe {
        cause: None,
        label: "m",
    };
    assert!(none.source().is_none());
}

#[test]
fn variant_sources_are_the_fields_themselves() {
    let cases: Vec<(Variants<Leaf>, &[&str])> = vec![
        (Variants::from(io_error()), &["io", "disk"]),
        (
            Variants::Parse {
                cause: parse_error(),
            },
            &["parse", "invalid digit found in string"],
        ),
        (
            Variants::Named {
                source: Leaf,
                label: "n",
            },
            &["named", "leaf"],
        ),
        (Variants::Optional(Some(Leaf)), &["optional", "leaf"]),
        (Variants::Optional(None), &["optional"]),
        (
            Variants::OptionalStd(Some(fmt::Error)),
            &[
                "optional std",
                "an error occurred when formatting an argument",
            ],
        ),
        (Variants::OptionalStd(None), &["optional std"]),
        (Variants::Forwarded(Leaf), &["leaf"]),
        (Variants::Nothing, &["none"]),
    ];
    for (error, chain) in &cases {
        assert_eq!(support::chain(error), *chain, "{error:?}");
        // Each source is the variant's own field: the same object, of the field's type.
        let same = match error {
            Variants::Io(cause) => support::is_same(error.source(), cause),
            Variants::Parse { cause } => support::is_same(error.source(), cause),
            Variants::Named { source, .. } | Variants::Optional(Some(source)) => {
                support::is_same(error.source(), source)
            }
            Variants::OptionalStd(Some(cause)) => support::is_same(error.source(), cause),
            Variants::Optional(None)
            | Variants::OptionalStd(None)
            | Variants::Forwarded(_)
            | Variants::Nothing => error.source().is_none(),
        };
        assert!(same, "{error:?}");
    }
}

#[test]
fn transparent_forwards_to_the_field_source() {
    // Forwarding asks the field for its source: the field's own source, not the field.
    let inner = Marked { cause: io_error() };
    let through = Through::from(inner);
    assert!(support::is_same(through.source(), &through.0.cause));
    assert_eq!(support::chain(&through), ["marked", "disk"]);
    let nested =
        Variants::<Through<Marked>>::Forwarded(Through::from(Marked { cause: io_error() }));
    match &nested {
        Variants::Forwarded(through) => {
            assert!(support::is_same(nested.source(), &through.0.cause))
        }
        _ => unreachable!(),
    }
}

/// Modules of the user's named like the standard library's crates: a path written from `std`,
/// `core` or `alloc` without the leading `::` names whatever is in scope under that name, here
/// an alias of a boxed error, which the source must look through as it would for any other
/// alias.
mod shadowing {
    pub mod alloc {
        pub type Error = Box<dyn std::error::Error + Send + Sync>;
    }
    pub mod core {
        pub type Error = Box<dyn std::error::Error + Send + Sync>;
    }
    pub mod std {
        pub mod io {
            pub type Error = Box<dyn ::std::error::Error + Send + Sync>;
        }
    }

    use faultmark::Error;

    #[derive(Error, Debug)]
    #[error("marked")]
    pub struct Marked {
        #[source]
        pub cause: alloc::Error,
    }

    #[derive(Error, Debug)]
    #[error("optional")]
    pub struct Optional(#[source] pub Option<core::Error>);

    #[derive(Error, Debug)]
    #[error(transparent)]
    pub struct Forwarded(pub std::io::Error);

    #[derive(Error, Debug)]
    pub enum Variants {
        #[error("converted")]
        Converted(#[from] alloc::Error),
        #[error("optional")]
        Optional {
            #[source]
            cause: Option<core::Error>,
        },
        #[error(transparent)]
        Forwarded { inner: std::io::Error },
    }
}

#[test]
fn paths_from_a_user_module_named_like_std_look_through_the_box() {
    fn boxed() -> Box<dyn StdError + Send + Sync> {
        Box::new(Marked { cause: io_error() })
    }
    // The source is the boxed error itself (or, forwarded to, that error's own source).
    fn same(
        source: Option<&(dyn StdError + 'static)>,
        boxed: &(dyn StdError + Send + Sync),
    ) -> bool {
        source.map(|s| s as *const dyn StdError as *const u8)
            == Some(boxed as *const dyn StdError as *const u8)
    }
    let marked = shadowing::Marked { cause: boxed() };
    assert!(same(marked.source(), &*marked.cause));
    let optional = shadowing::Optional(Some(boxed()));
    assert!(same(optional.source(), &**optional.0.as_ref().unwrap()));
    let forwarded = shadowing::Forwarded(boxed());
    assert_eq!(support::chain(&forwarded), ["marked", "disk"]);
    let cases: Vec<(shadowing::Variants, &[&str])> = vec![
        (
            shadowing::Variants::from(boxed()),
            &["converted", "marked", "disk"],
        ),
        (
            shadowing::Variants::Optional {
                cause: Some(boxed()),
            },
            &["optional", "marked", "disk"],
        ),
        (shadowing::Variants::Optional { cause: None }, &["optional"]),
        (
            shadowing::Variants::Forwarded { inner: boxed() },
            &["marked", "disk"],
        ),
    ];
    for (error, chain) in &cases {
        assert_eq!(support::chain(error), *chain, "{error:?}");
    }
}
