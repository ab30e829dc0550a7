//! Compiles the C++ core into a static archive and links it, with nothing but the system C++
//! compiler and `ar`: a build-dependency would cost every user more than these few lines.
//!
//! The sources are joined into a few translation units, compiled by as many compiler processes
//! at once (the core is compiled in each user's cold build, so wall time matters), then archived
//! in one step. Meanwhile the script asks the compiler whether it allows
//! `error_generic_member_access`, which decides whether generated code may implement `provide`.
//!
//! This script is itself compiled in every cold build, before anything else of the derive can
//! start, so it is written plainly: matches and loops rather than closures and iterator chains,
//! each of which would be one more generic function for the compiler to instantiate.

use std::env;
use std::ffi::{OsStr, OsString};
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
const SKIPPED_DIR: &str = "lexer";

fn main() {
    let manifest_dir = PathBuf::from(required_var("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(required_var("OUT_DIR"));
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
    collect_sources(&core, true, &mut sources);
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
    if var_is("CARGO_CFG_TARGET_OS", "linux") {
        println!("cargo:rustc-link-arg=-Wl,-z,defs");
    }

    println!("cargo:rustc-check-cfg=cfg(faultmark_provide)");
    println!("cargo:rustc-check-cfg=cfg(faultmark_test_hooks)");
    if test_hooks() {
        println!("cargo:rustc-cfg=faultmark_test_hooks");
    }
    if let Some(mut probe) = probe {
        if let Ok(status) = probe.wait() {
            if status.success() {
                println!("cargo:rustc-cfg=faultmark_provide");
            }
        }
    }
}

fn collect_sources(dir: &Path, top: bool, out: &mut Vec<PathBuf>) {
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => fail(&format!("cannot read {}: {e}", dir.display())),
    };
    for entry in entries {
        let path = match entry {
            Ok(entry) => entry.path(),
            Err(e) => fail(&format!("cannot read {}: {e}", dir.display())),
        };
        if path.is_dir() {
            if !(top && path.file_name() == Some(OsStr::new(SKIPPED_DIR))) {
                collect_sources(&path, false, out);
            }
        } else if path.extension() == Some(OsStr::new("cpp")) {
            out.push(path);
        }
    }
}

/// Whether this build is for the boundary tests, which inject failures into the derive through
/// the environment; only then does the derive look at it.
fn test_hooks() -> bool {
    match env::var_os("FAULTMARK_TEST_HOOKS") {
        Some(v) => !v.is_empty() && v != "0",
        None => false,
    }
}

/// Compiles each unit to an object in OUT_DIR; the first failure stops the build with the
/// compiler's own diagnostics, which it has already written to stderr.
fn compile_all(core: &Path, out_dir: &Path, units: &[PathBuf]) -> Vec<PathBuf> {
    let cxx = tool_var("CXX", "c++");
    let mut flags: Vec<OsString> = Vec::new();
    for flag in ["-std=c++20", "-fPIC", OPT_LEVEL] {
        flags.push(OsString::from(flag));
    }
    if let Ok(extra) = env::var("CXXFLAGS") {
        for flag in extra.split_whitespace() {
            flags.push(OsString::from(flag));
        }
    }
    if test_hooks() {
        flags.push(OsString::from("-DFAULTMARK_TEST_HOOKS"));
    }
    let mut include = OsString::from("-I");
    include.push(core);
    flags.push(include);
    flags.push(OsString::from("-c"));

    // One process per unit, all at once: there are never more units than workers, and waiting
    // on child processes needs no threads.
    let mut objects = Vec::new();
    let mut children = Vec::new();
    for (i, unit) in units.iter().enumerate() {
        let object = out_dir.join(format!("part-{i}.o"));
        let child = Command::new(&cxx)
            .args(&flags)
            .arg(unit)
            .arg("-o")
            .arg(&object)
            .spawn();
        objects.push(object);
        children.push(child);
    }
    let mut failures = String::new();
    for (unit, child) in units.iter().zip(children) {
        let problem = match child {
            Ok(mut child) => match child.wait() {
                Ok(status) if status.success() => continue,
                Ok(status) => format!("failed to compile {} ({status})", unit.display()),
                Err(e) => format!("lost the compiler compiling {}: {e}", unit.display()),
            },
            Err(e) => format!("cannot run the C++ compiler: {e}"),
        };
        failures.push_str(&format!("{}: {problem}\n", cxx.to_string_lossy()));
    }
    if !failures.is_empty() {
        fail(failures.trim_end());
    }
    objects
}

/// Joins the sources into one translation unit per worker, balanced by size. Every unit of the
/// core includes the same standard headers, and parsing those dominates a unit's compile time, so
/// a few large units build several times faster than one per source file.
fn unity_units(out_dir: &Path, sources: &[PathBuf]) -> Vec<PathBuf> {
    let count = worker_count().clamp(1, MAX_UNITS).min(sources.len());
    // Largest first, each to the lightest unit so far.
    let mut sized = Vec::new();
    for source in sources {
        let size = match fs::metadata(source) {
            Ok(meta) => meta.len(),
            Err(_) => 0,
        };
        sized.push((size, source));
    }
    sized.sort_unstable();
    let mut weights = vec![0u64; count];
    let mut texts = vec![String::new(); count];
    for (size, source) in sized.into_iter().rev() {
        let mut lightest = 0;
        for i in 1..count {
            if weights[i] < weights[lightest] {
                lightest = i;
            }
        }
        weights[lightest] += size;
        texts[lightest].push_str(&format!("#include \"{}\"\n", source.display()));
    }
    let mut units = Vec::new();
    for (i, text) in texts.into_iter().enumerate() {
        let path = out_dir.join(format!("unity-{i}.cpp"));
        // Rewrite only on change, so that an unchanged unit keeps its timestamp.
        let same = match fs::read_to_string(&path) {
            Ok(old) => old == text,
            Err(_) => false,
        };
        if !same {
            if let Err(e) = fs::write(&path, text) {
                fail(&format!("cannot write {}: {e}", path.display()));
            }
        }
        units.push(path);
    }
    units
}

/// Cargo's job count when it gives one, never more processes than the machine has cores.
fn worker_count() -> usize {
    let cores = match thread::available_parallelism() {
        Ok(n) => n.get(),
        Err(_) => 1,
    };
    let jobs = match env::var("NUM_JOBS") {
        Ok(jobs) => jobs.parse::<usize>().unwrap_or(0),
        Err(_) => 0,
    };
    if jobs > 0 && jobs < cores {
        jobs
    } else {
        cores
    }
}

fn archive_objects(archive: &Path, objects: &[PathBuf]) {
    // `ar` adds to an existing archive; start afresh so that no stale object survives.
    let _ = fs::remove_file(archive);
    let ar = tool_var("AR", "ar");
    let problem = match Command::new(&ar)
        .arg("crs")
        .arg(archive)
        .args(objects)
        .status()
    {
        Ok(status) if status.success() => return,
        Ok(status) => format!("failed to archive the C++ core ({status})"),
        Err(e) => format!("cannot run it: {e}"),
    };
    fail(&format!("{}: {problem}", ar.to_string_lossy()));
}

/// The C++ runtime to link: `CXXSTDLIB` when set (empty means none), else the platform's usual one.
fn cxx_runtime() -> Option<String> {
    if let Ok(lib) = env::var("CXXSTDLIB") {
        return if lib.is_empty() { None } else { Some(lib) };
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
    if fs::write(&probe, PROBE).is_err() {
        return None;
    }
    let mut cmd = Command::new(tool_var("RUSTC", "rustc"));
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
        for flag in flags.split('\x1f') {
            if !flag.is_empty() {
                cmd.arg(flag);
            }
        }
    }
    if let (Ok(target), Ok(host)) = (env::var("TARGET"), env::var("HOST")) {
        if target != host {
            cmd.arg("--target").arg(target);
        }
    }
    cmd.spawn().ok()
}

/// A tool named by the environment, or its usual name when unset or empty.
fn tool_var(var: &str, default: &str) -> OsString {
    match env::var_os(var) {
        Some(v) if !v.is_empty() => v,
        _ => OsString::from(default),
    }
}

fn var_is(var: &str, value: &str) -> bool {
    match env::var(var) {
        Ok(v) => v == value,
        Err(_) => false,
    }
}

fn required_var(var: &str) -> OsString {
    match env::var_os(var) {
        Some(v) => v,
        None => fail(&format!("cargo did not set {var}")),
    }
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}
