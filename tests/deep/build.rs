//! Writes the deeply nested input: a committed file of 200,000 brackets would say less.

use std::env;
use std::fs;
use std::path::PathBuf;

const DEPTH: usize = 100_000;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR")).join("deep.rs");
    // A foreign `#[from(...)]` is inert for the compiler and skipped by the derive, so its
    // tokens travel through the bridge and the core's attribute reader and nothing else.
    let source = format!(
        "#[derive(faultmark::Error, Debug)]\n\
         #[error(\"deep {{depth}}\")]\n\
         pub struct Deep {{\n    #[from{open}{close}]\n    depth: usize,\n}}\n",
        open = "(".repeat(DEPTH),
        close = ")".repeat(DEPTH),
    );
    fs::write(&out, source).expect("write deep.rs");
}
