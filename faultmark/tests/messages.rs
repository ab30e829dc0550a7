//! Messages that name fields: placeholders by name and position, format specs, explicit
//! arguments with the field shorthand, named arguments, escapes, and the formatting traits that a
//! message asks of generic fields.

#![deny(warnings)]

use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::path::PathBuf;

use faultmark::Error;

// ---------------------------------------------------------------------------------------------
// Placeholders

#[derive(Error, Debug)]
#[error("invalid {0}: {1:?}")]
struct Positional(&'static str, String);

#[derive(Error, Debug)]
#[error("{name} has {count:?} items, the first {first}")]
struct Named {
    name: String,
    count: usize,
    first: char,
}

#[derive(Error, Debug)]
#[error("field {1} before field {0}, then {1} again and {0:?}")]
struct Reordered(u8, &'static str);

#[derive(Error, Debug)]
#[error("cannot read {path}")]
struct ReadFailed {
    path: PathBuf,
}

#[derive(Error, Debug)]
#[error("in {path}: {0}", path = .1.display())]
struct PathByArgument(u8, PathBuf);

#[derive(Error, Debug)]
#[error("keyword field {r#type}, twice {r#type:?}")]
struct RawField {
    r#type: &'static str,
}

#[derive(Error, Debug)]
#[error("{{literal}} {{0}} and {0}}} {{{0}}}")]
struct Escaped(u8);

#[derive(Error, Debug)]
#[error("braces }} alone")]
struct ClosingOnly;

const LIMIT: usize = 64;

#[derive(Error, Debug)]
#[error("{len} exceeds the limit of {LIMIT}")]
struct TooLong {
    len: usize,
}

#[derive(Error, Debug)]
#[error("positional {} and {}", "explicit", 7)]
struct ExplicitOnly;

// `{2}` is no field of a two-field tuple struct, so it stays a reference to the explicit arguments.
#[derive(Error, Debug)]
#[error("{} {} {2}; field {0}", "a", .1, "c")]
struct BeyondTheFields(u8, u8);

#[test]
fn placeholders_name_fields() {
    assert_eq!(
        Positional("key", "value".into()).to_string(),
        "invalid key: \"value\""
    );
    assert_eq!(
        Named {
            name: "list".into(),
            count: 3,
            first: 'a'
        }
        .to_string(),
        "list has 3 items, the first a"
    );
    assert_eq!(
        Reordered(1, "b").to_string(),
        "field b before field 1, then b again and 1"
    );
    assert_eq!(
        RawField { r#type: "t" }.to_string(),
        "keyword field t, twice \"t\""
    );
    assert_eq!(
        TooLong { len: 65 }.to_string(),
        "65 exceeds the limit of 64"
    );
    assert_eq!(ExplicitOnly.to_string(), "positional explicit and 7");
    assert_eq!(BeyondTheFields(1, 2).to_string(), "a 2 c; field 1");
}

#[test]
fn path_fields_display_through_the_placeholder() {
    let error = ReadFailed {
        path: PathBuf::from("/etc/app.toml"),
    };
    assert_eq!(error.to_string(), "cannot read /etc/app.toml");
    assert_eq!(
        PathByArgument(3, "dir/file".into()).to_string(),
        "in dir/file: 3"
    );
}

#[test]
fn escaped_braces_stay_literal() {
    assert_eq!(Escaped(5).to_string(), "{literal} {0} and 5} {5}");
    assert_eq!(ClosingOnly.to_string(), "braces } alone");
}

// ---------------------------------------------------------------------------------------------
// Format specs

#[derive(Error, Debug)]
#[error("{:?} {:#x} [{:>8}] {:.3}", .text, .code, .name, .ratio)]
struct SpecsOnArguments {
    text: &'static str,
    code: u32,
    name: &'static str,
    ratio: f64,
}

#[derive(Error, Debug)]
#[error("{0:e} {0:E} {1:o} {1:b} {1:X} [{2:<5}] [{2:^7}] {3:+}")]
struct SpecsOnPositions(f64, u8, &'static str, i32);

#[derive(Error, Debug)]
#[error("{x:#010x} {x:#b} {y:08.2} {y:>+9.1e}")]
struct SpecsOnNames {
    x: u32,
    y: f64,
}

#[derive(Error, Debug)]
#[error("{text:>width$} {value:.prec$} {text:*^width$}", width = 6, prec = 2)]
struct WidthFromArguments {
    text: &'static str,
    value: f64,
}

#[derive(Error, Debug)]
#[error("{0:p}")]
struct Pointer(&'static u8);

static BYTE: u8 = 0;

#[test]
fn format_specs_apply_to_fields_and_arguments() {
    let specs = SpecsOnArguments {
        text: "q",
        code: 255,
        name: "right",
        ratio: 2.0 / 3.0,
    };
    assert_eq!(specs.to_string(), "\"q\" 0xff [   right] 0.667");

    assert_eq!(
        SpecsOnPositions(1500.0, 10, "ab", 4).to_string(),
        "1.5e3 1.5E3 12 1010 A [ab   ] [  ab   ] +4"
    );
    assert_eq!(
        SpecsOnNames { x: 255, y: 4.5678 }.to_string(),
        "0x000000ff 0b11111111 00004.57    +4.6e0"
    );
    let widths = WidthFromArguments {
        text: "ab",
        value: 1.0,
    };
    assert_eq!(widths.to_string(), "    ab 1.00 **ab**");
    // `{0:p}` shows where a reference stored in the field points, as `self.0` would, not where
    // the field lives.
    let pointer = Pointer(&BYTE);
    assert_eq!(pointer.to_string(), format!("{:p}", pointer.0));
    assert_eq!(pointer.to_string(), format!("{:p}", &BYTE));
    assert_ne!(pointer.to_string(), format!("{:p}", &pointer.0));
}

// ---------------------------------------------------------------------------------------------
// Explicit arguments with the field shorthand

fn pair(x: i32, y: i32) -> String {
    format!("({x}, {y})")
}

#[derive(Error, Debug)]
#[error("{} bytes", .0.len())]
struct LengthOfTuple(Vec<u8>);

#[derive(Error, Debug)]
#[error("at {} {:?}", pair(*.x, *.y), (.x, .y))]
struct CallWithFields {
    x: i32,
    y: i32,
}

#[derive(Error, Debug)]
#[error("second of the pair: {}, first: {}", .0.1, .0 .0)]
struct NestedTuple((u8, &'static str));

#[derive(Error, Debug)]
#[error("{} of {} ({}%)", .done, .total, .done * 100 / .total)]
struct Arithmetic {
    done: u32,
    total: u32,
}

#[derive(Error, Debug)]
#[error("{} and {:?}", .items.iter().map(|i| i * 2).sum::<u32>(), .items.first().copied())]
struct Closures {
    items: Vec<u32>,
}

#[derive(Error, Debug)]
#[error("{}", if *.flag { "on" } else { "off" })]
struct Conditional {
    flag: bool,
}

#[derive(Error, Debug)]
#[error("{0}: {}", .1.join(", "),)]
struct TrailingComma(&'static str, Vec<&'static str>);

#[derive(Error, Debug)]
#[error("{name} has {n} items", n = .items.len())]
struct NamedArgument {
    name: &'static str,
    items: Vec<u8>,
}

// The explicit `n` wins over the field of that name.
#[derive(Error, Debug)]
#[error("{n} (field n is {})", .n)]
struct ShadowedIndirectly {
    n: u8,
}

#[derive(Error, Debug)]
#[error("{n} items", n = .items.len())]
struct ShadowingNamedArgument {
    n: u8,
    items: Vec<u8>,
}

#[derive(Error, Debug)]
#[error("{x} then {y}", y = .x + 1, x = .y * 10)]
struct SwappedNames {
    x: i32,
    y: i32,
}

#[test]
fn shorthand_inside_expressions() {
    assert_eq!(LengthOfTuple(vec![1, 2, 3]).to_string(), "3 bytes");
    assert_eq!(
        CallWithFields { x: 1, y: -2 }.to_string(),
        "at (1, -2) (1, -2)"
    );
    assert_eq!(
        NestedTuple((9, "b")).to_string(),
        "second of the pair: b, first: 9"
    );
    assert_eq!(Arithmetic { done: 3, total: 4 }.to_string(), "3 of 4 (75%)");
    assert_eq!(
        Closures {
            items: vec![1, 2, 3]
        }
        .to_string(),
        "12 and Some(1)"
    );
    assert_eq!(Conditional { flag: true }.to_string(), "on");
    assert_eq!(
        TrailingComma("list", vec!["a", "b"]).to_string(),
        "list: a, b"
    );
}

#[test]
fn named_arguments_and_fields() {
    assert_eq!(
        NamedArgument {
            name: "cart",
            items: vec![1, 2]
        }
        .to_string(),
        "cart has 2 items"
    );
    assert_eq!(ShadowedIndirectly { n: 4 }.to_string(), "4 (field n is 4)");
    // `n = ...` replaces the field `n` in the message.
    assert_eq!(
        ShadowingNamedArgument {
            n: 200,
            items: vec![0; 5]
        }
        .to_string(),
        "5 items"
    );
    assert_eq!(SwappedNames { x: 1, y: 2 }.to_string(), "20 then 2");
}

// ---------------------------------------------------------------------------------------------
// Messages in enums

#[derive(Error, Debug)]
enum Variants {
    #[error("unit {LIMIT}")]
    Unit,
    #[error("tuple {0:>4}|{1:?}")]
    Tuple(u8, Option<char>),
    #[error("named {path} {}", .code + 1)]
    Named { path: PathBuf, code: u16 },
    #[error("{}", .0.to_uppercase())]
    Shorthand(String),
}

#[derive(Error, Debug)]
#[error("{0:?} for every variant")]
enum EnumWideWithPlaceholder {
    First(u8),
    Second(&'static str),
}

#[test]
fn variant_messages_name_their_own_fields() {
    assert_eq!(Variants::Unit.to_string(), "unit 64");
    assert_eq!(
        Variants::Tuple(7, Some('c')).to_string(),
        "tuple    7|Some('c')"
    );
    assert_eq!(
        Variants::Named {
            path: "a/b".into(),
            code: 9
        }
        .to_string(),
        "named a/b 10"
    );
    assert_eq!(Variants::Shorthand("up".into()).to_string(), "UP");
    // The enum-wide message is expanded against each variant's own fields.
    assert_eq!(
        EnumWideWithPlaceholder::First(1).to_string(),
        "1 for every variant"
    );
    assert_eq!(
        EnumWideWithPlaceholder::Second("s").to_string(),
        "\"s\" for every variant"
    );
}

// ---------------------------------------------------------------------------------------------
// The formatting traits a message needs become bounds of the generic Display impl

/// Debug but not Display: a message that shows it with `{:?}` must not ask for more.
#[derive(Debug)]
struct OnlyDebug;

/// Display but not Debug.
struct OnlyDisplay;

impl Display for OnlyDisplay {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("only display")
    }
}

/// `LowerHex` and nothing else.
struct OnlyHex(u8);

impl fmt::LowerHex for OnlyHex {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        fmt::LowerHex::fmt(&self.0, f)
    }
}

#[derive(Error, Debug)]
#[error("debugged {x:?}")]
struct Debugged<T> {
    x: T,
}

#[derive(Error, Debug)]
#[error("shown {x}")]
struct Shown<T> {
    x: T,
}

#[derive(Error)]
#[error("hex {0:x}")]
struct Hex<T>(T);

impl<T> Debug for Hex<T> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("Hex")
    }
}

#[derive(Error, Debug)]
enum PerVariant<A, B> {
    #[error("shown {0}")]
    Shown(A),
    #[error("debugged {0:?}")]
    Debugged(B),
    #[error("both {first} {second:?}")]
    Both { first: A, second: B },
}

// Only the Display impl needs `T: Display`, so `Shown<OnlyDisplay>` displays without Debug.
fn display_only<T: Display>(value: &T) -> String {
    value.to_string()
}

fn is_error<T: StdError>(_: &T) {}

#[test]
fn debug_placeholders_ask_for_debug_only() {
    let error = Debugged { x: OnlyDebug };
    assert_eq!(error.to_string(), "debugged OnlyDebug");
    is_error(&error);
}

#[test]
fn display_placeholders_ask_for_display() {
    assert_eq!(Shown { x: 5 }.to_string(), "shown 5");
    assert_eq!(
        display_only(&Shown { x: OnlyDisplay }),
        "shown only display"
    );
    assert_eq!(display_only(&Hex(OnlyHex(255))), "hex ff");
    is_error(&Hex(OnlyHex(1)));
}

#[test]
fn each_variant_asks_for_the_traits_of_its_own_fields() {
    let shown: PerVariant<OnlyDisplay, OnlyDebug> = PerVariant::Shown(OnlyDisplay);
    assert_eq!(display_only(&shown), "shown only display");
    let debugged: PerVariant<OnlyDisplay, OnlyDebug> = PerVariant::Debugged(OnlyDebug);
    assert_eq!(display_only(&debugged), "debugged OnlyDebug");
    let both: PerVariant<u8, &str> = PerVariant::Both {
        first: 1,
        second: "two",
    };
    assert_eq!(both.to_string(), "both 1 \"two\"");
    is_error(&both);
}

// ---------------------------------------------------------------------------------------------
// The rewritten format string keeps every character of the original

#[derive(Error, Debug)]
#[error("quote \" backslash \\ {x} newline\n tab\t nul\0 e\u{e9} {x:?}")]
struct Escapes {
    x: u8,
}

#[derive(Error, Debug)]
#[error(r#"raw "quoted" \n {x} {{x}}"#)]
struct RawLiteral {
    x: u8,
}

#[derive(Error, Debug)]
#[error("naïve — {x} ✓ 日本 {y}")]
struct NonAscii {
    x: &'static str,
    y: char,
}

#[derive(Error, Debug)]
#[error(
    "line one \
         line two {0}"
)]
struct Continued(u8);

#[derive(Error, Debug)]
#[error("{path} and {tuple:?}")]
struct BorrowedPath<'a> {
    path: &'a std::path::Path,
    tuple: (u8, &'a str),
}

#[test]
fn escapes_and_non_ascii_text_survive_the_rewrite() {
    assert_eq!(
        Escapes { x: 7 }.to_string(),
        "quote \" backslash \\ 7 newline\n tab\t nul\0 e\u{e9} 7"
    );
    assert_eq!(RawLiteral { x: 1 }.to_string(), r#"raw "quoted" \n 1 {x}"#);
    assert_eq!(
        NonAscii { x: "ü", y: '→' }.to_string(),
        "naïve — ü ✓ 日本 →"
    );
    assert_eq!(Continued(3).to_string(), "line one line two 3");
    let path = std::path::PathBuf::from("a/b");
    assert_eq!(
        BorrowedPath {
            path: &path,
            tuple: (1, "t")
        }
        .to_string(),
        "a/b and (1, \"t\")"
    );
}

// ---------------------------------------------------------------------------------------------
// Named arguments whose expressions hold commas, angle brackets and blocks: each must end at its
// own comma, so that the next name is seen as given and no argument is generated for it

#[derive(Error, Debug)]
#[error("{n} {m}", n = .items.iter().map(|x| (*x, *x)).collect::<std::collections::HashMap<u8, u8>>().len(), m = 1)]
struct TurbofishWithComma {
    items: Vec<u8>,
}

#[derive(Error, Debug)]
#[error("{lt} {m}", lt = .x < .y, m = .x > .y)]
struct Comparisons {
    x: i32,
    y: i32,
}

#[derive(Error, Debug)]
#[error("{kind} {double} {neg} {range} {m}",
    kind = match *.x { 0 => "zero", _ => "more" },
    double = { let v = *.x; v * 2 },
    neg = -(*.x as i64),
    range = (0..*.x).len(),
    m = vec![.x, .x].len(),
)]
struct ExpressionForms {
    x: usize,
}

#[derive(Error, Debug)]
#[error("{s} {t}", s = <u8 as Into<u32>>::into(*.0) + 1, t = Vec::<(u8, u8)>::with_capacity(0).len())]
struct QualifiedPaths(u8);

#[derive(Error, Debug)]
#[error("{0} {x}", x = *.1 as u64 >> 1)]
struct CastThenShift(u8, u32);

#[test]
fn named_arguments_end_at_their_own_comma() {
    assert_eq!(
        TurbofishWithComma {
            items: vec![1, 2, 2]
        }
        .to_string(),
        "2 1"
    );
    assert_eq!(Comparisons { x: 1, y: 2 }.to_string(), "true false");
    assert_eq!(ExpressionForms { x: 3 }.to_string(), "more 6 -3 3 2");
    assert_eq!(QualifiedPaths(4).to_string(), "5 0");
    assert_eq!(CastThenShift(1, 8).to_string(), "1 4");
}
