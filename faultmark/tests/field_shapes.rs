//! The shapes a source field and a displayed field take, through the derive: a source is the
//! error itself, or the object inside a pointer to one (also behind an alias, which the derive
//! cannot see through), and an optional one stops the chain at `None`; a path shows through its
//! `display()`, whatever holds it, and every other field through its own `Display`.

#![deny(warnings)]

mod support;

use support::Leaf;

use std::borrow::Cow;
use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::path::{Path, PathBuf};
use std::rc::Rc;
use std::sync::Arc;

use faultmark::Error;

type BoxError = Box<dyn StdError + Send + Sync>;

static LEAF: Leaf = Leaf;

fn io_error() -> io::Error {
    io::Error::new(io::ErrorKind::Other, "disk")
}

#[derive(Error, Debug)]
pub enum Shapes {
    #[error("concrete")]
    Concrete(#[source] io::Error),
    #[error("boxed")]
    Boxed(#[source] Box<dyn StdError + Send + Sync + 'static>),
    #[error("send")]
    Send(#[source] Box<dyn StdError + Send>),
    #[error("sync")]
    Sync(#[source] Box<dyn StdError + Sync>),
    #[error("aliased")]
    Aliased(#[from] BoxError),
    #[error("shared")]
    Shared(#[source] Arc<dyn StdError + Send + Sync>),
    #[error("static")]
    Static(#[source] &'static (dyn StdError + Sync)),
    #[error("sized box")]
    SizedBox(#[source] Box<Leaf>),
    #[error("optional")]
    Optional(#[source] Option<BoxError>),
    #[error("named")]
    Named { source: BoxError },
    #[error(transparent)]
    Forwarded(BoxError),
}

#[derive(Error, Debug)]
#[error("plain")]
pub struct Plain(#[source] Box<dyn StdError>);

#[derive(Error, Debug)]
#[error("counted")]
pub struct Counted {
    #[source]
    cause: Rc<dyn StdError>,
}

#[derive(Error, Debug)]
#[error("optional struct")]
pub struct OptionalStruct {
    source: Option<BoxError>,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(BoxError);

#[derive(Error, Debug)]
#[error("context")]
pub struct Context<E> {
    #[source]
    inner: E,
}

#[derive(Error, Debug)]
#[error("maybe")]
pub struct Maybe<E> {
    #[source]
    inner: Option<E>,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Through<E>(E);

fn boxed(error: impl StdError + Send + Sync + 'static) -> BoxError {
    Box::new(error)
}

#[test]
fn sources_reach_the_error_or_the_boxed_object() {
    let cases: Vec<(Shapes, &[&str])> = vec![
        (Shapes::Concrete(io_error()), &["concrete", "disk"]),
        (Shapes::Boxed(boxed(io_error())), &["boxed", "disk"]),
        (Shapes::Send(Box::new(io_error())), &["send", "disk"]),
        (Shapes::Sync(Box::new(Leaf)), &["sync", "leaf"]),
        (Shapes::from(boxed(Leaf)), &["aliased", "leaf"]),
        (Shapes::Shared(Arc::new(io_error())), &["shared", "disk"]),
        (Shapes::Static(&LEAF), &["static", "leaf"]),
        (Shapes::SizedBox(Box::new(Leaf)), &["sized box", "leaf"]),
        (Shapes::Optional(Some(boxed(Leaf))), &["optional", "leaf"]),
        (Shapes::Optional(None), &["optional"]),
        (
            Shapes::Named {
                source: "text".into(),
            },
            &["named", "text"],
        ),
        (
            Shapes::Forwarded(boxed(Context { inner: Leaf })),
            &["context", "leaf"],
        ),
    ];
    for (error, chain) in &cases {
        assert_eq!(support::chain(error), *chain, "{error:?}");
    }
    // A boxed source is the boxed error itself, not the box: it downcasts to what was boxed.
    let leaf = Shapes::Boxed(boxed(Leaf));
    assert!(leaf.source().unwrap().downcast_ref::<Leaf>().is_some());
    let aliased = Shapes::from(boxed(io_error()));
    assert!(aliased
        .source()
        .unwrap()
        .downcast_ref::<io::Error>()
        .is_some());

    assert_eq!(support::chain(&Plain("p".into())), ["plain", "p"]);
    let counted = Counted {
        cause: Rc::new(Leaf),
    };
    assert!(counted.source().unwrap().downcast_ref::<Leaf>().is_some());
    let optional = OptionalStruct {
        source: Some(boxed(Leaf)),
    };
    assert_eq!(support::chain(&optional), ["optional struct", "leaf"]);
    assert!(OptionalStruct { source: None }.source().is_none());
    let opaque = Opaque(boxed(Context { inner: Leaf }));
    assert_eq!(support::chain(&opaque), ["context", "leaf"]);
}

#[test]
fn generic_sources_with_inferred_bounds() {
    let context = Context { inner: io_error() };
    assert!(support::is_same(context.source(), &context.inner));
    let maybe = Maybe {
        inner: Some(io_error()),
    };
    assert_eq!(support::chain(&maybe), ["maybe", "disk"]);
    assert!(Maybe::<io::Error> { inner: None }.source().is_none());
    let through = Through(Context { inner: Leaf });
    assert_eq!(support::chain(&through), ["context", "leaf"]);
}

/// A type of the user's named `Path`, with a `Display` of its own.
mod user {
    pub struct Path;

    impl std::fmt::Display for Path {
        fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
            f.write_str("user path")
        }
    }

    impl std::fmt::Debug for Path {
        fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
            f.write_str("Path")
        }
    }
}

#[derive(Error, Debug)]
#[error(
    "{borrowed} {owned} {boxed} {cow} {counted} {shared} {by_ref} {user} [{owned:>6}] {owned:?}"
)]
pub struct Paths<'a> {
    borrowed: &'a Path,
    owned: PathBuf,
    boxed: Box<Path>,
    cow: Cow<'a, Path>,
    counted: Rc<Path>,
    shared: Arc<Path>,
    by_ref: &'a PathBuf,
    user: user::Path,
}

#[derive(Error, Debug)]
pub enum PathVariants<T: fmt::Display> {
    #[error("at {0}")]
    At(std::path::PathBuf),
    #[error("in {dir} as {name}")]
    In { dir: Cow<'static, Path>, name: T },
}

#[derive(Error, Debug)]
#[error("value {0} in {1}")]
pub struct Generic<T>(T, PathBuf);

#[test]
fn paths_and_other_fields_display() {
    let owned = PathBuf::from("b");
    let paths = Paths {
        borrowed: Path::new("a"),
        owned: PathBuf::from("/o"),
        boxed: Path::new("c").into(),
        cow: Cow::Owned(PathBuf::from("d")),
        counted: Path::new("e").into(),
        shared: Path::new("f").into(),
        by_ref: &owned,
        user: user::Path,
    };
    assert_eq!(
        paths.to_string(),
        "a /o c d e f b user path [    /o] \"/o\""
    );
    assert_eq!(PathVariants::<u8>::At("x".into()).to_string(), "at x");
    let within = PathVariants::In {
        dir: Cow::Borrowed(Path::new("/d")),
        name: "n",
    };
    assert_eq!(within.to_string(), "in /d as n");
    assert_eq!(Generic(7, "p".into()).to_string(), "value 7 in p");
}
