//! Writes an enum of 1,000 variants and, beside it, a function that builds each variant with the
//! message it must print, so that the test checks every arm without listing them by hand.
//!
//! The variants cycle through the shapes the derive treats differently: unit, tuple and named
//! fields with placeholders, a source, a `#[from]` over a type of its own, a backtrace, and a
//! transparent field.

use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::PathBuf;

const VARIANTS: usize = 1_000;
const SHAPES: usize = 7;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let mut items = String::new();
    let mut variants = String::new();
    let mut cases = String::new();
    for i in 0..VARIANTS {
        let (variant, case) = shape(i, &mut items);
        variants.push_str(&variant);
        cases.push_str(&case);
    }
    let source = format!(
        "{items}\n\
         #[derive(faultmark::Error, Debug)]\n\
         pub enum Many {{\n{variants}}}\n\n\
         pub const VARIANTS: usize = {VARIANTS};\n\n\
         /// Every variant, built, with the message it prints and whether it has a source.\n\
         #[must_use]\n\
         #[allow(clippy::too_many_lines)]\n\
         pub fn cases() -> ::std::vec::Vec<(Many, ::std::string::String, bool)> {{\n    \
         ::std::vec![\n{cases}    ]\n}}\n"
    );
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR")).join("many.rs");
    fs::write(&out, source).expect("write many.rs");
}

/// The variant `V{i}` and the expression that builds it, by the shape `i` selects.
fn shape(i: usize, items: &mut String) -> (String, String) {
    let (variant, case) = match i % SHAPES {
        0 => (
            format!("#[error(\"unit {i}\")] V{i}"),
            format!("(Many::V{i}, \"unit {i}\".into(), false)"),
        ),
        1 => (
            format!("#[error(\"tuple {{0}} {{1:?}}\")] V{i}(usize, &'static str)"),
            format!("(Many::V{i}({i}, \"t\"), \"tuple {i} \\\"t\\\"\".into(), false)"),
        ),
        2 => (
            format!("#[error(\"named {{code:#x}}\")] V{i} {{ code: usize }}"),
            format!("(Many::V{i} {{ code: {i} }}, format!(\"named {{:#x}}\", {i}), false)"),
        ),
        3 => (
            format!("#[error(\"source {i}\")] V{i}(#[source] ::std::io::Error)"),
            format!("(Many::V{i}(::std::io::Error::other(\"io\")), \"source {i}\".into(), true)"),
        ),
        4 => {
            // Each From variant needs a type of its own: two From impls for one type would clash.
            let _ = writeln!(
                items,
                "#[derive(faultmark::Error, Debug)]\n#[error(\"leaf {i}\")]\npub struct Leaf{i};"
            );
            (
                format!("#[error(\"from {i}\")] V{i}(#[from] Leaf{i})"),
                format!("(Many::from(Leaf{i}), \"from {i}\".into(), true)"),
            )
        }
        5 => (
            format!(
                "#[error(\"backtrace {{len}}\")] \
                 V{i} {{ len: usize, backtrace: ::std::backtrace::Backtrace }}"
            ),
            format!(
                "(Many::V{i} {{ len: {i}, backtrace: ::std::backtrace::Backtrace::disabled() }}, \
                 \"backtrace {i}\".into(), false)"
            ),
        ),
        _ => (
            format!("#[error(transparent)] V{i}(::std::fmt::Error)"),
            format!("(Many::V{i}(::std::fmt::Error), ::std::fmt::Error.to_string(), false)"),
        ),
    };
    (format!("    {variant},\n"), format!("        {case},\n"))
}
