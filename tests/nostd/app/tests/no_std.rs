//! The builds that `cargo test` of this workspace does not make, because app turns faultmark's
//! `std` feature on for every crate built with it: the `no_std` members on their own, in a
//! target dir of their own, where the feature is off. Each test runs cargo on the workspace.

use std::path::{Path, PathBuf};
use std::process::{Command, Output};

fn workspace() -> &'static Path {
    Path::new(env!("CARGO_MANIFEST_DIR")).parent().unwrap()
}

/// `cargo ARGS` on the workspace, offline (it has no registry dependencies), into the one
/// target dir of these tests; they share it, and cargo's lock takes them in turn.
fn cargo(args: &[&str]) -> Output {
    let cargo = std::env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let target: PathBuf = workspace().join("target").join("no-std");
    Command::new(cargo)
        .args(args)
        .arg("--offline")
        .arg("--target-dir")
        .arg(&target)
        .current_dir(workspace())
        .env_remove("CARGO_TARGET_DIR")
        .env("CARGO_TERM_COLOR", "never")
        .output()
        .expect("cargo runs")
}

fn text(bytes: &[u8]) -> String {
    String::from_utf8_lossy(bytes).into_owned()
}

fn succeeded(what: &str, output: &Output) {
    assert!(
        output.status.success(),
        "{what} failed:\n{}{}",
        text(&output.stdout),
        text(&output.stderr)
    );
}

fn tool(name: &str, args: &[&Path]) -> String {
    let output = Command::new(name)
        .args(args)
        .output()
        .unwrap_or_else(|e| panic!("{name} (binutils) cannot run: {e}"));
    succeeded(name, &output);
    text(&output.stdout)
}

/// The libraries' own tests, with and without alloc, against faultmark without std.
#[test]
fn libraries_pass_their_tests_without_std() {
    let output = cargo(&[
        "test",
        "-p",
        "faultmark-nostd-bare",
        "-p",
        "faultmark-nostd-alloc",
    ]);
    succeeded("cargo test of the no_std libraries", &output);
}

/// The staticlib links no std: faultmark is built without the feature for it, no object of the
/// std crate is in the archive, and no symbol, defined or undefined, lies in std.
#[test]
fn staticlib_links_no_std() {
    let output = cargo(&[
        "build",
        "-p",
        "faultmark-nostd-firmware",
        "--message-format=json",
    ]);
    succeeded("cargo build of the staticlib", &output);
    let messages = text(&output.stdout);
    let faultmark: Vec<&str> = messages
        .lines()
        .filter(|line| line.contains(r#""reason":"compiler-artifact""#))
        .filter(|line| line.contains(r#""name":"faultmark","#))
        .collect();
    assert_eq!(faultmark.len(), 1, "one build of faultmark:\n{messages}");
    assert!(
        faultmark[0].contains(r#""features":[]"#),
        "faultmark without features: {}",
        faultmark[0]
    );

    let archive = workspace().join("target/no-std/debug/libfaultmark_nostd_firmware.a");
    let members = tool("ar", &[Path::new("t"), &archive]);
    assert!(members.lines().any(|m| m.starts_with("core-")), "{members}");
    let std_members: Vec<&str> = members.lines().filter(|m| m.starts_with("std-")).collect();
    assert!(std_members.is_empty(), "std objects: {std_members:?}");

    // Demangled (`-C`), so that a path's crate is its first segment: `std::io::...`, or inside a
    // generic, `<std::io::Error as core::fmt::Debug>::fmt`.
    let symbols = tool("nm", &[Path::new("-C"), &archive]);
    let in_std = |name: &str| {
        name.match_indices("std::").any(|(at, _)| {
            !name[..at]
                .chars()
                .next_back()
                .is_some_and(|c| c.is_alphanumeric() || c == '_')
        })
    };
    // `VALUE TYPE NAME`, the value 16 digits wide or blank (an undefined symbol).
    let names: Vec<&str> = symbols
        .lines()
        .filter_map(|line| {
            let head = line.as_bytes().get(..19)?;
            (head[16] == b' ' && head[18] == b' ').then(|| &line[19..])
        })
        .collect();
    assert!(names.iter().any(|n| n.contains("core::fmt")), "{symbols}");
    for exported in ["T firmware_message_len", "T firmware_chain_len"] {
        assert!(symbols.lines().any(|l| l.ends_with(exported)), "{exported}");
    }
    let std_symbols: Vec<&&str> = names.iter().filter(|n| in_std(n)).collect();
    assert!(std_symbols.is_empty(), "std symbols: {std_symbols:?}");
}

/// A `From` impl that captures a backtrace, without faultmark's `std` feature: the error is at
/// the backtrace field's type and says which feature the item is gated behind.
#[test]
fn backtrace_capture_names_the_std_feature() {
    let output = cargo(&["build", "-p", "faultmark-nostd-needs-std"]);
    assert!(!output.status.success(), "needs-std built without std");
    let stderr = text(&output.stderr);
    for expected in [
        "error[E0433]: cannot find `Backtrace` in `__private`",
        "--> needs-std/src/lib.rs:15:16",
        "the item is gated behind the `std` feature",
    ] {
        assert!(stderr.contains(expected), "no `{expected}` in:\n{stderr}");
    }
}
