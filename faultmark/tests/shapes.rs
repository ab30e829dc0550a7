//! The derive applied to many shapes of types: generics in every form, every kind of field and
//! variant, and every form of type in a field. Each shape is valid, so the crate compiles only if
//! the derive accepts all of them and what it writes for them type-checks.

#![allow(dead_code, unused_parens, clippy::type_complexity)]

use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::io;
use std::marker::PhantomData;
use std::path::PathBuf;

use faultmark::Error;

macro_rules! int_type {
    () => {
        u32
    };
}

pub trait Shape {
    type Part: Debug;
}

impl Shape for u8 {
    type Part = u16;
}

#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

#[derive(Error, Debug)]
#[error("tuple {0} and {1}")]
pub struct Tuple(u8, String);

#[derive(Error, Debug)]
#[error("empty braces")]
pub struct EmptyBraces {}

#[derive(Error, Debug)]
#[error("empty parens")]
pub struct EmptyParens();

#[derive(Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadError {
    path: PathBuf,
    #[source]
    io: io::Error,
}

#[derive(Error, Debug)]
#[error("source by name")]
pub struct SourceByName {
    source: io::Error,
    attempts: u32,
}

#[derive(Error, Debug)]
#[error("maybe caused")]
pub struct OptionalSource {
    #[source]
    cause: Option<io::Error>,
}

#[derive(Error, Debug)]
#[error("from io")]
pub struct FromIo(#[from] io::Error);

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(Box<dyn StdError + Send + Sync>);

#[derive(Error, Debug)]
#[error(transparent)]
pub struct TransparentNamed {
    inner: io::Error,
}

#[derive(Error, Debug)]
#[error("value {value}")]
pub struct BoundAndDefault<T: Display = u8> {
    value: T,
}

#[rustfmt::skip]
#[derive(Error, Debug)]
#[error("where {value:?}")]
pub struct WhereNoComma<T>
where
    T: Debug + Clone
{
    value: T,
}

#[derive(Error, Debug)]
#[error("where {value:?} and {other}")]
pub struct WhereTrailingComma<T, U>
where
    T: Debug,
    U: Display,
{
    value: T,
    other: U,
}

#[derive(Error, Debug)]
#[error("higher-ranked {0:?}")]
pub struct HigherRanked<T>(T)
where
    for<'x> &'x T: Debug;

#[derive(Error, Debug)]
#[error("wraps")]
pub struct Wrap<E> {
    #[source]
    inner: E,
}

#[derive(Error, Debug)]
#[error("borrowed {name}")]
pub struct Borrowed<'a> {
    name: &'a str,
}

#[derive(Error, Debug)]
#[error("lifetimes {b}")]
pub struct Lifetimes<'a, 'b: 'a, T: 'a + Debug> {
    a: &'a T,
    b: &'b str,
    c: &'a mut u8,
}

#[derive(Error, Debug)]
#[error("const array")]
pub struct ConstGeneric<const N: usize> {
    data: [u8; N],
}

#[derive(Error, Debug)]
#[error("const with default")]
pub struct ConstDefault<'a, T, const N: usize = 4, const M: bool = false> {
    data: &'a [T; N],
}

/// A documented struct.
#[derive(Error, Debug)]
/// More documentation after the derive.
#[error("documented {field}")]
pub struct Documented {
    /// A documented field.
    field: i64,
}

#[derive(Error, Debug)]
#[error("raw type {}", .r#type)]
pub struct r#Raw {
    r#type: u8,
    r#match: String,
}

pub mod outer {
    pub mod inner {
        #[derive(faultmark::Error, Debug)]
        #[error("visibilities")]
        pub struct Visibilities {
            pub a: u8,
            pub(crate) b: u8,
            pub(super) c: u8,
            pub(in crate::outer) d: u8,
            pub(self) e: u8,
            f: u8,
        }
    }
}

#[derive(Error, Debug)]
#[error("type forms")]
pub struct TypeForms<'a, T> {
    shared: &'static str,
    exclusive: &'a mut Vec<T>,
    const_ptr: *const u8,
    mut_ptr: *mut [i32; 2],
    array: [u8; 4],
    nested_array: [[char; 2]; 3],
    slice: Box<[u16]>,
    str_box: Box<str>,
    unit: (),
    one_tuple: (u8,),
    tuple: (u8, (String, char)),
    fn_ptr: fn(u8) -> u8,
    unsafe_fn: unsafe extern "C" fn(i32, ...) -> i32,
    higher_ranked_fn: for<'x> fn(&'x str) -> &'x str,
    dyn_ref: &'a dyn Debug,
    dyn_box: Box<dyn Debug + Send + Sync + 'static>,
    qualified: <u8 as Shape>::Part,
    qualified_std: <Vec<u8> as IntoIterator>::Item,
    parenthesized: (u64),
    absolute: ::std::string::String,
    nested_generics: std::collections::HashMap<String, Vec<Option<T>>>,
    assoc_binding: PhantomData<Box<dyn Iterator<Item = u8>>>,
    paren_args: PhantomData<Box<dyn Fn(&str) -> usize + 'a>>,
    bounded_dyn: PhantomData<&'a (dyn Fn() + Send)>,
    phantom: PhantomData<fn() -> T>,
}

// The built-in Debug derive refuses type macros, so this one spells its Debug out.
#[derive(Error)]
#[error("macro in type position {value}")]
pub struct MacroType {
    value: int_type!(),
    list: Vec<int_type!()>,
}

impl Debug for MacroType {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.debug_struct("MacroType")
            .field("value", &self.value)
            .finish_non_exhaustive()
    }
}

#[derive(Error, Debug)]
pub enum Kinds {
    #[error("unit variant")]
    Unit,
    #[error("tuple variant {0}")]
    Tuple(i32),
    #[error("struct variant {code}")]
    Struct { code: u16 },
    #[error("empty tuple variant")]
    EmptyTuple(),
    #[error("empty struct variant")]
    EmptyStruct {},
}

#[derive(Error, Debug)]
pub enum Discriminants {
    #[error("first")]
    First = 1,
    #[error("second")]
    Second = 2,
    #[error("third")]
    Third = 1 + 2,
}

#[derive(Error, Debug)]
pub enum Sources {
    #[error("i/o")]
    Io(#[from] io::Error),
    #[error("format")]
    Fmt(#[source] fmt::Error),
    #[error("by name")]
    Named { source: io::Error, retries: u8 },
    #[error("optional")]
    Optional(#[source] Option<fmt::Error>),
    #[error(transparent)]
    Other(Box<dyn StdError + Send + Sync>),
}

#[derive(Error, Debug)]
#[error("inherited")]
pub enum Inherited {
    A,
    B(u8),
    C { c: char },
}

#[derive(Error, Debug)]
#[error(transparent)]
pub enum AllTransparent {
    Io(io::Error),
    Fmt(fmt::Error),
}

// Bounds are inferred only for fields whose type is a parameter or names one in its generic
// arguments; behind a reference (`&'a T`) the user states the bound.
#[derive(Error, Debug)]
pub enum GenericEnum<'a, T, E = io::Error>
where
    T: Display + Debug,
{
    #[error("shown {0}")]
    Shown(T),
    #[error("debugged {0:?}")]
    Debugged(&'a T),
    #[error("caused")]
    Caused(#[source] E),
}

/// A documented enum.
#[derive(Error, Debug)]
pub enum DocumentedEnum {
    /// A documented variant.
    #[error("documented variant")]
    Variant {
        /// A documented field.
        field: u8,
    },
}

#[derive(Error, Debug)]
pub enum r#RawEnum {
    #[error("raw variant")]
    r#Variant { r#in: u8 },
}

#[derive(Error, Debug)]
#[error("len {}, first {:?}", .items.len(), .items.first())]
pub struct Arguments {
    items: Vec<String>,
}

#[derive(Error, Debug)]
#[error("{0} {0:?} {0:x} {0:X} {0:o} {0:b} {0:e}")]
pub struct Formats(u32);

#[derive(Error, Debug)]
#[error("attributes on fields")]
pub struct ForeignAttributes {
    #[allow(unused)]
    #[cfg_attr(all(), allow(dead_code))]
    a: u8,
}

#[derive(Error, Debug)]
#[error["bracketed"]]
pub struct Bracketed;

#[derive(Error, Debug)]
#[error{"braced"}]
pub struct Braced;

#[derive(faultmark::Error, Debug)]
#[error("by path")]
pub struct ByPath;

#[test]
fn messages_of_the_shapes() {
    let read = ReadError {
        path: PathBuf::from("/etc/app.toml"),
        io: io::ErrorKind::NotFound.into(),
    };
    let cases: Vec<(Box<dyn StdError>, &str)> = vec![
        (Box::new(Unit), "unit"),
        (Box::new(Tuple(1, "two".to_owned())), "tuple 1 and two"),
        (Box::new(read), "cannot read /etc/app.toml"),
        (Box::new(BoundAndDefault { value: 3u8 }), "value 3"),
        (Box::new(WhereNoComma { value: 'c' }), "where 'c'"),
        (
            Box::new(WhereTrailingComma {
                value: 1,
                other: "x",
            }),
            "where 1 and x",
        ),
        (Box::new(HigherRanked(7)), "higher-ranked 7"),
        (Box::new(Borrowed { name: "n" }), "borrowed n"),
        (Box::new(ConstGeneric::<2> { data: [0; 2] }), "const array"),
        (Box::new(Documented { field: -1 }), "documented -1"),
        (
            Box::new(r#Raw {
                r#type: 6,
                r#match: String::new(),
            }),
            "raw type 6",
        ),
        (
            Box::new(MacroType {
                value: 5,
                list: vec![],
            }),
            "macro in type position 5",
        ),
        (Box::new(Kinds::Struct { code: 4 }), "struct variant 4"),
        (Box::new(Kinds::EmptyTuple()), "empty tuple variant"),
        (Box::new(Discriminants::Third), "third"),
        (Box::new(Inherited::C { c: 'z' }), "inherited"),
        (Box::new(Sources::Other("other".into())), "other"),
        (
            Box::new(AllTransparent::Fmt(fmt::Error)),
            "an error occurred when formatting an argument",
        ),
        (Box::new(GenericEnum::<u8>::Shown(5)), "shown 5"),
        (Box::new(GenericEnum::<u8>::Debugged(&5)), "debugged 5"),
        (Box::new(r#RawEnum::r#Variant { r#in: 1 }), "raw variant"),
        (
            Box::new(Arguments {
                items: vec!["a".into()],
            }),
            "len 1, first Some(\"a\")",
        ),
        (Box::new(Formats(10)), "10 10 a A 12 1010 1e1"),
        (Box::new(Bracketed), "bracketed"),
        (Box::new(Braced), "braced"),
    ];
    for (error, message) in &cases {
        assert_eq!(error.to_string(), *message, "{error:?}");
    }
}

#[test]
fn sources_and_conversions_of_the_shapes() {
    let io_error = || io::Error::other("disk");
    let with_source: Vec<Box<dyn StdError>> = vec![
        Box::new(ReadError {
            path: PathBuf::new(),
            io: io_error(),
        }),
        Box::new(SourceByName {
            source: io_error(),
            attempts: 2,
        }),
        Box::new(OptionalSource {
            cause: Some(io_error()),
        }),
        Box::new(FromIo::from(io_error())),
        Box::new(Wrap { inner: io_error() }),
        Box::new(Sources::from(io_error())),
        Box::new(Sources::Named {
            source: io_error(),
            retries: 0,
        }),
    ];
    for error in &with_source {
        let source = error
            .source()
            .unwrap_or_else(|| panic!("{error:?} has no source"));
        assert_eq!(source.to_string(), "disk");
    }
    assert!(OptionalSource { cause: None }.source().is_none());
    assert!(Unit.source().is_none());

    // Transparent: message and source are the inner error's own.
    let inner = ReadError {
        path: PathBuf::from("p"),
        io: io_error(),
    };
    let opaque = Opaque(Box::new(inner));
    assert_eq!(opaque.to_string(), "cannot read p");
    assert_eq!(
        opaque.source().map(|s| s.to_string()).as_deref(),
        Some("disk")
    );
}
