//! Asks the compiler whether it allows the unstable error member access, which the
//! `FaultmarkProvide` support trait needs; without it the crate still builds on stable.

use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::{Command, Stdio};

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    println!("cargo:rustc-check-cfg=cfg(faultmark_provide)");
    if compiler_allows_provide() {
        println!("cargo:rustc-cfg=faultmark_provide");
    }
}

fn compiler_allows_provide() -> bool {
    const PROBE: &str = "#![feature(error_generic_member_access)]\n\
        pub fn probe<'a>(e: &'a dyn std::error::Error, r: &mut std::error::Request<'a>) { e.provide(r) }\n";
    let Some(out_dir) = env::var_os("OUT_DIR").map(PathBuf::from) else {
        return false;
    };
    let probe = out_dir.join("probe_provide.rs");
    if fs::write(&probe, PROBE).is_err() {
        return false;
    }
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let mut cmd = Command::new(rustc);
    cmd.args([
        "--edition",
        "2021",
        "--crate-type",
        "lib",
        "--emit",
        "metadata",
    ])
    .args(["--crate-name", "probe_provide"])
    .arg("-o")
    .arg(out_dir.join("libprobe_provide.rmeta"))
    .arg(&probe)
    .stdin(Stdio::null())
    .stdout(Stdio::null())
    .stderr(Stdio::null());
    // Flags such as `-Zallow-features` change the answer, so the probe sees what the build sees.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        cmd.args(flags.split('\x1f').filter(|f| !f.is_empty()));
    }
    if let (Ok(target), Ok(host)) = (env::var("TARGET"), env::var("HOST")) {
        if target != host {
            cmd.args(["--target", &target]);
        }
    }
    cmd.status().is_ok_and(|s| s.success())
}
