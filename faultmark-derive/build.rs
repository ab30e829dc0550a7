//! Compiles the C++ core into a static archive and links it, with nothing but the system C++
//! compiler and `ar`: a build-dependency would cost every user more than these few lines.
//!
//! The sources are joined into a few translation units, compiled by as many compiler processes
//! at once (the core is compiled in each user's cold build, so wall time matters), then archived
//! in one step. Meanwhile the script asks the compiler whether it allows
//! `error_generic_member_access`, which decides whether generated code may implement `provide`.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::thread;

/// Chosen by measurement: with GCC, -Og compiles the core in about the time of -O0 (whose
/// expansion is seven times slower) and expands only about a third slower than -O1 (which takes
/// half as long again to compile). Compile seconds are paid in every cold build.
const OPT_LEVEL: &str = "-Og";

/// At most this many translation units: past it, the shared headers cost more than the
/// parallelism gains.
const MAX_UNITS: usize = 4;

/// The lexer feeds tests and tools only; the compiler does the lexing for a derive.
const SKIPPED_DIRS: &[&str] = &["lexer"];

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let core = manifest_dir.join("core");

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=core");
    for var in [
        "CXX",
        "CXXFLAGS",
        "AR",
        "CXXSTDLIB",
        "RUSTC_BOOTSTRAP",
        "FAULTMARK_TEST_HOOKS",
    ] {
        println!("cargo:rerun-if-env-changed={var}");
    }

    let mut sources = Vec::new();
    collect_sources(&core, &core, &mut sources);
    sources.sort();
    if sources.is_empty() {
        fail(&format!("no C++ sources found under {}", core.display()));
    }

    // The probe runs while the core compiles.
    let probe = start_provide_probe(&out_dir);
    let units = unity_units(&out_dir, &sources);
    let objects = compile_all(&core, &out_dir, &units);
    let archive = out_dir.join("libfaultmark_core.a");
    archive_objects(&archive, &objects);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=faultmark_core");
    if let Some(runtime) = cxx_runtime() {
        println!("cargo:rustc-link-lib={runtime}");
    }
    // A shared object may link with symbols missing, and the compiler would only fail later to
    // load it, with a misleading "can't find crate"; where the linker can, refuse at link time.
    if env::var("CARGO_CFG_TARGET_OS").as_deref() == Ok("linux") {
        println!("cargo:rustc-link-arg=-Wl,-z,defs");
    }

    println!("cargo:rustc-check-cfg=cfg(faultmark_provide)");
    println!("cargo:rustc-check-cfg=cfg(faultmark_test_hooks)");
    if test_hooks() {
        println!("cargo:rustc-cfg=faultmark_test_hooks");
    }
    if probe.is_some_and(|mut p| p.wait().is_ok_and(|s| s.success())) {
        println!("cargo:rustc-cfg=faultmark_provide");
    }
}

fn collect_sources(root: &Path, dir: &Path, out: &mut Vec<PathBuf>) {
    let entries =
        fs::read_dir(dir).unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", dir.display())));
    for entry in entries {
        let path = entry
            .unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", dir.display())))
            .path();
        if path.is_dir() {
            let skipped = dir == root
                && path
                    .file_name()
                    .and_then(|n| n.to_str())
                    .is_some_and(|n| SKIPPED_DIRS.contains(&n));
            if !skipped {
                collect_sources(root, &path, out);
            }
        } else if path.extension().is_some_and(|e| e == "cpp") {
            out.push(path);
        }
    }
}

/// Whether this build is for the boundary tests, which inject failures into the derive through
/// the environment; only then does the derive look at it.
fn test_hooks() -> bool {
    env::var_os("FAULTMARK_TEST_HOOKS").is_some_and(|v| !v.is_empty() && v != "0")
}

/// Compiles each unit to its own object in OUT_DIR; the first failure stops the build with the
/// compiler's own diagnostics, which it has already written to stderr.
fn compile_all(core: &Path, out_dir: &Path, sources: &[PathBuf]) -> Vec<PathBuf> {
    let cxx = env::var_os("CXX")
        .filter(|v| !v.is_empty())
        .unwrap_or_else(|| "c++".into());
    let mut flags: Vec<OsString> = ["-std=c++20", "-fPIC", OPT_LEVEL]
        .iter()
        .map(OsString::from)
        .collect();
    if let Ok(extra) = env::var("CXXFLAGS") {
        flags.extend(extra.split_whitespace().map(OsString::from));
    }
    if test_hooks() {
        flags.push("-DFAULTMARK_TEST_HOOKS".into());
    }
    let mut include = OsString::from("-I");
    include.push(core);
    flags.push(include);

    // Object names keep the relative path (with its separators replaced) and an index, so that two
    // sources with one file name in different folders cannot collide.
    let objects: Vec<PathBuf> = sources
        .iter()
        .enumerate()
        .map(|(i, src)| {
            let rel = src
                .strip_prefix(core)
                .unwrap_or(src)
                .to_string_lossy()
                .replace(['/', '\\'], "_");
            out_dir.join(format!("{i:03}-{rel}.o"))
        })
        .collect();

    // One process per unit, all at once: there are never more units than workers, and waiting
    // on child processes needs no threads in this script (which is itself compiled in every
    // cold build).
    let children: Vec<_> = sources
        .iter()
        .zip(&objects)
        .map(|(src, obj)| {
            let child = Command::new(&cxx)
                .args(&flags)
                .arg("-c")
                .arg(src)
                .arg("-o")
                .arg(obj)
                .spawn();
            (src, child)
        })
        .collect();
    let mut failures = Vec::new();
    for (src, child) in children {
        match child.and_then(|mut c| c.wait()) {
            Ok(s) if s.success() => {}
            Ok(s) => failures.push(format!(
                "{} failed to compile {} ({s})",
                cxx.to_string_lossy(),
                src.display()
            )),
            Err(e) => failures.push(format!(
                "cannot run the C++ compiler {}: {e}",
                cxx.to_string_lossy()
            )),
        }
    }
    if !failures.is_empty() {
        fail(&failures.join("\n"));
    }
    objects
}

/// Joins the sources into one translation unit per worker, balanced by size. Every unit of the
/// core includes the same standard headers, and parsing those dominates a unit's compile time, so
/// a few large units build several times faster than one per source file.
fn unity_units(out_dir: &Path, sources: &[PathBuf]) -> Vec<PathBuf> {
    let count = worker_count().clamp(1, MAX_UNITS).min(sources.len());
    let mut by_size: Vec<(u64, &PathBuf)> = sources
        .iter()
        .map(|s| (fs::metadata(s).map_or(0, |m| m.len()), s))
        .collect();
    by_size.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut parts: Vec<(u64, String)> = vec![(0, String::new()); count];
    for (size, src) in by_size {
        let part = parts
            .iter_mut()
            .min_by_key(|p| p.0)
            .expect("at least one unit");
        part.0 += size;
        part.1
            .push_str(&format!("#include \"{}\"\n", src.display()));
    }
    parts
        .into_iter()
        .enumerate()
        .map(|(i, (_, text))| {
            let path = out_dir.join(format!("unity-{i}.cpp"));
            // Rewrite only on change, so that an unchanged unit keeps its timestamp.
            if fs::read_to_string(&path).ok().as_deref() != Some(text.as_str()) {
                fs::write(&path, text)
                    .unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", path.display())));
            }
            path
        })
        .collect()
}

/// Cargo's job count when it gives one, never more threads than the machine has.
fn worker_count() -> usize {
    let cores = thread::available_parallelism().map_or(1, |n| n.get());
    match env::var("NUM_JOBS")
        .ok()
        .and_then(|j| j.parse::<usize>().ok())
    {
        Some(jobs) if jobs > 0 => jobs.min(cores),
        _ => cores,
    }
}

fn archive_objects(archive: &Path, objects: &[PathBuf]) {
    // `ar` adds to an existing archive; start afresh so that no stale object survives.
    let _ = fs::remove_file(archive);
    let ar = env::var_os("AR")
        .filter(|v| !v.is_empty())
        .unwrap_or_else(|| "ar".into());
    let status = Command::new(&ar)
        .arg("crs")
        .arg(archive)
        .args(objects)
        .status();
    match status {
        Ok(s) if s.success() => {}
        Ok(s) => fail(&format!(
            "{} failed to archive the C++ core ({s})",
            ar.to_string_lossy()
        )),
        Err(e) => fail(&format!("cannot run {}: {e}", ar.to_string_lossy())),
    }
}

/// The C++ runtime to link: `CXXSTDLIB` when set (empty means none), else the platform's usual one.
fn cxx_runtime() -> Option<String> {
    if let Ok(lib) = env::var("CXXSTDLIB") {
        return Some(lib).filter(|l| !l.is_empty());
    }
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let runtime = match os.as_str() {
        "macos" | "ios" | "freebsd" | "openbsd" => "c++",
        _ => "stdc++",
    };
    Some(runtime.to_owned())
}

/// Starts asking whether `$RUSTC` (with the flags cargo passes it) accepts the unstable error
/// member access: the probe's success is the answer, and no probe means no.
fn start_provide_probe(out_dir: &Path) -> Option<Child> {
    const PROBE: &str = "#![feature(error_generic_member_access)]\n\
        pub fn probe<'a>(e: &'a dyn std::error::Error, r: &mut std::error::Request<'a>) { e.provide(r) }\n";
    let probe = out_dir.join("probe_provide.rs");
    fs::write(&probe, PROBE).ok()?;
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let mut cmd = Command::new(rustc);
    cmd.args([
        "--edition",
        "2021",
        "--crate-type",
        "lib",
        "--emit",
        "metadata",
        "--crate-name",
        "probe_provide",
    ])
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
    cmd.spawn().ok()
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}
