//! Placeholders and the arguments the derive gives them: names that print alike, one field
//! named with several traits and specs, pointers, and the field shorthand inside arguments.
//! Each message prints what the same `write!` in a hand-written impl prints.

#![deny(warnings)]

use std::fmt;
use std::path::PathBuf;

use faultmark::Error;

// A raw identifier and a plain one that print alike, and user arguments named like the
// arguments the derive adds.
#[derive(Error, Debug)]
#[error("{r#type} {r_type}")]
pub struct RawAndPlain {
    r#type: u8,
    r_type: u8,
}

#[derive(Error, Debug)]
#[error("{r_type} {r#type}")]
pub struct PlainAndRaw {
    r#type: u8,
    r_type: u8,
}

#[derive(Error, Debug)]
#[error("{r#type} {r_type}", r_type = "x")]
pub struct RawBesideArgument {
    r#type: u8,
}

#[derive(Error, Debug)]
#[error("{0} / {_0}", _0 = .1)]
pub struct IndexBesideArgument(u8, u8);

#[derive(Error, Debug)]
#[error("{0} {_0} {___0} {0:?}", _0 = "a", ___0 = "b")]
pub struct ArgumentsNamedLikeGenerated(u8);

#[test]
fn names_that_print_alike_keep_their_own_values() {
    assert_eq!(
        RawAndPlain {
            r#type: 1,
            r_type: 2
        }
        .to_string(),
        "1 2"
    );
    assert_eq!(
        PlainAndRaw {
            r#type: 1,
            r_type: 2
        }
        .to_string(),
        "2 1"
    );
    assert_eq!(RawBesideArgument { r#type: 1 }.to_string(), "1 x");
    assert_eq!(IndexBesideArgument(1, 2).to_string(), "1 / 2");
    assert_eq!(ArgumentsNamedLikeGenerated(7).to_string(), "7 a b 7");
}

// One field, several uses: each placeholder gets what it needs whatever the order and spec.
#[derive(Error, Debug)]
#[error("{path:?} is {path}")]
pub struct DebugThenDisplay {
    path: PathBuf,
}

#[derive(Error, Debug)]
#[error("[{path:>6}] [{path:-<7}] [{path:.2}] {path:?}")]
pub struct Specs {
    path: PathBuf,
}

#[derive(Error, Debug)]
#[error("[{path:>width$}] [{path:^width$.prec$}] {path:?}")]
pub struct WidthFromFields {
    path: PathBuf,
    width: usize,
    prec: usize,
}

#[derive(Error, Debug)]
#[error("{0:x} {0:#X} {0:o} {0:b} {0:e} {0:?} {0:>5} {0}")]
pub struct Traits(u32);

#[derive(Error, Debug)]
#[error("{value:?}/{value}/{value:#?}")]
pub struct Generic<T> {
    value: T,
}

#[test]
fn each_placeholder_gets_what_it_needs() {
    let path = PathBuf::from("a/b");
    assert_eq!(
        DebugThenDisplay { path: path.clone() }.to_string(),
        "\"a/b\" is a/b"
    );
    // What `write!` prints for `self.path.display()` and `self.path`.
    let shown = path.display();
    assert_eq!(
        Specs { path: path.clone() }.to_string(),
        format!("[{shown:>6}] [{shown:-<7}] [{shown:.2}] {path:?}")
    );
    let widths = WidthFromFields {
        path: path.clone(),
        width: 7,
        prec: 2,
    };
    assert_eq!(
        widths.to_string(),
        format!("[{shown:>7}] [{shown:^7.2}] {path:?}")
    );
    assert_eq!(
        Traits(26).to_string(),
        format!("{0:x} {0:#X} {0:o} {0:b} {0:e} {0:?} {0:>5} {0}", 26u32)
    );
    assert_eq!(Generic { value: "v" }.to_string(), "\"v\"/v/\"v\"");
}

// `{:p}` prints the pointer a field holds, as `self.0` would.
#[derive(Error, Debug)]
#[error("{0:p} {1:p} {1:p}")]
pub struct Pointers<'a>(&'a u8, *const u8);

#[derive(Error, Debug)]
#[error("{r:p} {r}")]
pub struct PointerAndValue<'a> {
    r: &'a u8,
}

struct HandWritten<'a>(&'a u8, *const u8);

impl fmt::Display for HandWritten<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:p} {:p} {:p}", self.0, self.1, self.1)
    }
}

#[test]
fn pointers_print_what_the_field_holds() {
    let byte = 5u8;
    let raw: *const u8 = &byte;
    let derived = Pointers(&byte, raw).to_string();
    assert_eq!(derived, HandWritten(&byte, raw).to_string());
    assert_eq!(derived, format!("{:p} {:p} {:p}", &byte, raw, raw));
    assert_eq!(
        PointerAndValue { r: &byte }.to_string(),
        format!("{:p} 5", &byte)
    );
}

// The field shorthand inside arguments (each a reference to its field): after `:` in a struct
// literal, after `=>` in a match, next to paths and ranges that keep their colons and dots.
#[derive(Debug)]
pub struct Pair<'a> {
    a: &'a u8,
    b: &'a u8,
}

const LIMIT: usize = 2;

#[derive(Error, Debug)]
#[error("{:?} {} {:?} {:?} {}", Pair { a: .0, b: .1 }, match *.0 { 0 => .1, _ => .0 }, 0..LIMIT, ..self::LIMIT, (*.2).min(LIMIT))]
pub struct Shorthand(u8, u8, usize);

#[test]
fn shorthand_inside_arguments() {
    assert_eq!(
        Shorthand(1, 2, 3).to_string(),
        "Pair { a: 1, b: 2 } 1 0..2 ..2 2"
    );
    assert_eq!(
        Shorthand(0, 2, 3).to_string(),
        "Pair { a: 0, b: 2 } 2 0..2 ..2 2"
    );
    let pair = Pair { a: &1, b: &2 };
    assert_eq!(pair.a + pair.b, 3);
}

// Identifiers are Unicode identifiers, as the compiler's.
#[derive(Error, Debug)]
#[error("café={café} {名前:?} {über}")]
pub struct NonAscii<Ü> {
    café: u8,
    名前: &'static str,
    über: Ü,
}

fn show<T: fmt::Display>(value: T) -> String {
    value.to_string()
}

#[test]
fn non_ascii_names() {
    let error = NonAscii {
        café: 1,
        名前: "n",
        über: 2.5,
    };
    // The generic field's placeholder gives the impl its `Ü: Display` bound.
    assert_eq!(show(error), "café=1 \"n\" 2.5");
}
