//! Messages written by a function, `#[error(fmt = path)]`: called with every field by reference
//! in declaration order and then the formatter, on structs, enums (as the default of variants
//! without a message, and per variant) and generic types, through paths with generic arguments
//! and paths that a macro hands over.

#![deny(warnings)]

use std::error::Error as StdError;
use std::fmt::{self, Debug, Display, Formatter};
use std::io;

use faultmark::Error;

mod render {
    use std::fmt::{self, Display, Formatter};

    pub fn pair(code: &u16, name: &str, f: &mut Formatter) -> fmt::Result {
        write!(f, "{name} failed with code {code}")
    }

    pub fn listed<T: Display>(items: &[T], f: &mut Formatter<'_>) -> fmt::Result {
        f.write_str("failed:")?;
        for item in items {
            write!(f, " {item}")?;
        }
        Ok(())
    }
}

fn unit(f: &mut Formatter) -> fmt::Result {
    f.write_str("nothing to show")
}

// ---------------------------------------------------------------------------------------------
// Structs

#[derive(Error, Debug)]
#[error(fmt = render::pair)]
struct Named {
    code: u16,
    name: String,
}

#[derive(Error, Debug)]
#[error(fmt = render::pair)]
struct Tuple(u16, &'static str);

#[derive(Error, Debug)]
#[error(fmt = unit)]
struct Unit;

/// The other fields' roles are untouched: the source is still the source.
#[derive(Error, Debug)]
#[error(fmt = with_source)]
struct WithSource {
    step: u8,
    #[source]
    cause: io::Error,
}

fn with_source(step: &u8, cause: &io::Error, f: &mut Formatter) -> fmt::Result {
    write!(f, "step {step}: {}", cause.kind())
}

/// Packed: the fields are copied, then passed by reference.
#[derive(Error, Debug)]
#[repr(packed)]
#[error(fmt = packed)]
struct Packed {
    tag: u8,
    len: u32,
}

fn packed(tag: &u8, len: &u32, f: &mut Formatter) -> fmt::Result {
    write!(f, "tag {tag:#04x}, length {len}")
}

#[test]
fn structs() {
    let named = Named {
        code: 7,
        name: "sync".into(),
    };
    assert_eq!(named.to_string(), "sync failed with code 7");
    assert_eq!(Tuple(9, "fetch").to_string(), "fetch failed with code 9");
    assert_eq!(Unit.to_string(), "nothing to show");
    assert_eq!(
        Packed { tag: 3, len: 512 }.to_string(),
        "tag 0x03, length 512"
    );

    let with_source = WithSource {
        step: 2,
        cause: io::Error::new(io::ErrorKind::TimedOut, "late"),
    };
    assert_eq!(with_source.to_string(), "step 2: timed out");
    assert_eq!(with_source.source().unwrap().to_string(), "late");
}

/// The formatter is the caller's: its flags reach the function.
#[derive(Error, Debug)]
#[error(fmt = padded)]
struct Padded(&'static str);

fn padded(text: &&'static str, f: &mut Formatter) -> fmt::Result {
    f.pad(text)
}

#[test]
fn the_function_gets_the_callers_formatter() {
    assert_eq!(format!("[{:>6}]", Padded("ab")), "[    ab]");
    assert_eq!(format!("[{:.1}]", Padded("ab")), "[a]");
}

// ---------------------------------------------------------------------------------------------
// Enums

#[derive(Error, Debug)]
#[error(fmt = describe)]
enum Request {
    Refused(u16),
    Reset(u16),
    #[error(fmt = unit)]
    Empty,
    #[error("timed out after {0} s")]
    Timeout(u64),
    #[error(transparent)]
    Io(io::Error),
}

fn describe(status: &u16, f: &mut Formatter) -> fmt::Result {
    match status {
        400..=499 => write!(f, "client error {status}"),
        _ => write!(f, "server error {status}"),
    }
}

#[test]
fn enums() {
    assert_eq!(Request::Refused(403).to_string(), "client error 403");
    assert_eq!(Request::Reset(502).to_string(), "server error 502");
    assert_eq!(Request::Empty.to_string(), "nothing to show");
    assert_eq!(Request::Timeout(30).to_string(), "timed out after 30 s");
    let io = Request::Io(io::Error::new(io::ErrorKind::Other, "disk full"));
    assert_eq!(io.to_string(), "disk full");
}

/// A function per variant, without an enum-level one; named and tuple fields.
#[derive(Error, Debug)]
enum Parse {
    #[error(fmt = at_line)]
    Syntax { line: u32, found: char },
    #[error(fmt = render::pair)]
    Code(u16, String),
}

fn at_line(line: &u32, found: &char, f: &mut Formatter) -> fmt::Result {
    write!(f, "line {line}: unexpected {found:?}")
}

#[test]
fn per_variant() {
    let syntax = Parse::Syntax {
        line: 3,
        found: '}',
    };
    assert_eq!(syntax.to_string(), "line 3: unexpected '}'");
    assert_eq!(
        Parse::Code(1, "lex".into()).to_string(),
        "lex failed with code 1"
    );
}

// ---------------------------------------------------------------------------------------------
// Generics

/// Not `Display`, not `Debug` beyond the derive: a message function needs neither of a field.
#[derive(Debug)]
struct Opaque;

/// No bound is inferred for a field passed to the function, so the impls exist for any `T` the
/// function accepts, here every `T`.
#[derive(Error, Debug)]
#[error(fmt = count_only)]
struct Counted<T> {
    items: Vec<T>,
}

fn count_only<T>(items: &[T], f: &mut Formatter) -> fmt::Result {
    write!(f, "{} items", items.len())
}

/// The function's own bound is the user's to write, here on the type; `fmt = render::<T>`
/// names the function's type arguments.
#[derive(Error, Debug)]
#[error(fmt = render::listed::<T>)]
struct Listed<T: Display> {
    items: Vec<T>,
}

/// A generic function whose parameters are inferred from the fields.
#[derive(Error, Debug)]
#[error(fmt = shown)]
struct Shown<T: Debug, U>(T, U);

fn shown<T: Debug, U>(value: &T, _other: &U, f: &mut Formatter) -> fmt::Result {
    write!(f, "shown {value:?}")
}

#[test]
fn generics() {
    let counted = Counted {
        items: vec![Opaque, Opaque],
    };
    assert_eq!(counted.to_string(), "2 items");
    // The Error impl needs only `Self: Debug + Display`, which `Counted<Opaque>` meets.
    let error: &dyn StdError = &counted;
    assert!(error.source().is_none());

    let listed = Listed {
        items: vec![1, 2, 3],
    };
    assert_eq!(listed.to_string(), "failed: 1 2 3");
    assert_eq!(Shown("a", Opaque).to_string(), "shown \"a\"");
}

// ---------------------------------------------------------------------------------------------
// Macros

/// A path handed over as a fragment, as a macro that declares errors does.
macro_rules! error_type {
    ($name:ident, $function:path) => {
        #[derive(Error, Debug)]
        #[error(fmt = $function)]
        struct $name(u16, &'static str);
    };
}

error_type!(FromMacro, render::pair);

#[test]
fn paths_from_a_macro() {
    assert_eq!(
        FromMacro(5, "build").to_string(),
        "build failed with code 5"
    );
}
