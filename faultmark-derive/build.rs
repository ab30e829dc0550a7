//! Compiles the C++ core into a static archive and links it, with nothing but the platform's C++
//! compiler and archiver: a build-dependency would cost every user more than these few lines.
//!
//! The sources are joined into at most two translation units, balanced by size, then archived
//! in one step. The script runs under the one job token cargo took for it: it makes
//! two units, compiled side by side, only when cargo's jobserver gives it a second token (or
//! there is no jobserver to ask), and one unit otherwise. Two families of tools: GCC-style
//! drivers (g++, clang++, MinGW-w64) with `ar`, and on windows-msvc `cl.exe` with `lib.exe`.
//! The proc macro runs inside the compiler, so it is built for the host, and the tools are the
//! host's: the ecosystem's host-first variables (`CXX_<triple>`, `HOST_CXX`, then `CXX`) choose
//! them, since a cross build exports `CXX` for its target.
//!
//! With the `unstable-provide` feature the script also asks the compiler, while the core
//! compiles, whether it allows `error_generic_member_access`; the answer decides whether
//! generated code implements `provide`, and whether the support traits it calls are made (by the
//! bridge's hidden `__provide_support!`, which `faultmark` invokes). A compiler that is no
//! nightly is a quiet no; any other refusal is a warning that says why.
//!
//! This script is itself compiled in every cold build, before anything else of the derive can
//! start, and at the debug profile most of the compiler's time goes into generating code for
//! each generic function at each type it is used with. So the script is written plainly:
//! matches and loops rather than closures and iterator chains; short strings joined by one
//! `concat` rather than `format!`; commands, cargo lines and path joins each made in one
//! place; and none of the library's sorts or substring searches, large generics that a few
//! dozen short items do not need.

use std::env;
use std::ffi::{OsStr, OsString};
use std::fs;
use std::io::ErrorKind;
use std::path::{Path, PathBuf};
#[cfg(any(target_env = "msvc", feature = "unstable-provide"))]
use std::process::Stdio;
use std::process::{Child, Command};
use std::thread;
use std::time::Duration;

/// No optimisation, for GCC and clang alike: the core's compile is paid in every user's cold
/// build, while its run time per type stays a small fraction of the compiler's own work even
/// unoptimised (bench/README.md has the figures of both). Clang reads -Og as -O1, which costs
/// several times the CPU of -O0.
const OPT_LEVEL: &str = "-O0";
/// cl's counterpart of -O0 (not measured: no MSVC here).
const MSVC_OPT_LEVEL: &str = "/Od";

/// The language standard the core is written in. It comes after the user's flags, so that a
/// `-std=` of theirs cannot take it away.
const STD: &str = "-std=c++17";
const MSVC_STD: &str = "/std:c++17";

/// The lexer feeds tests and tools only; the compiler does the lexing for a derive.
const SKIPPED_DIR: &str = "lexer";

/// How often the script looks at its compiles while they run.
const POLL: Duration = Duration::from_millis(5);

/// The host, as far as choosing and driving the tools goes.
struct Host {
    triple: String,
    os: String,
    /// cl.exe and lib.exe rather than a GCC-style driver and `ar`.
    msvc: bool,
}

/// A program with the words that precede every argument (`CXX="ccache g++"` runs `ccache` with
/// `g++` first), and the environment it needs.
struct Tool {
    program: OsString,
    leading: Vec<OsString>,
    #[cfg(target_env = "msvc")]
    env: Vec<(OsString, OsString)>,
    /// The variable that named it, as `NAME="value"`, or None for the default.
    from_var: Option<String>,
}

impl Tool {
    fn new(program: OsString) -> Tool {
        Tool {
            program,
            leading: Vec::new(),
            #[cfg(target_env = "msvc")]
            env: Vec::new(),
            from_var: None,
        }
    }

    fn command(&self) -> Command {
        let mut cmd = Command::new(&self.program);
        cmd.args(self.leading.as_slice());
        #[cfg(target_env = "msvc")]
        for (key, value) in &self.env {
            cmd.env(key, value);
        }
        cmd
    }

    fn name(&self) -> String {
        self.program.to_string_lossy().into_owned()
    }
}

fn main() {
    let manifest_dir = PathBuf::from(required_var("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(required_var("OUT_DIR"));
    let core = file_in(&manifest_dir, "core");

    cargo("rerun-if-changed", "build.rs");
    cargo("rerun-if-changed", "core");
    cargo("rerun-if-env-changed", "FAULTMARK_TEST_HOOKS");

    // For a proc macro TARGET is the host; HOST is the fallback should that ever change.
    let triple = match env::var("TARGET") {
        Ok(t) => t,
        Err(_) => string_var("HOST"),
    };
    let host = Host {
        triple,
        os: string_var("CARGO_CFG_TARGET_OS"),
        msvc: string_var("CARGO_CFG_TARGET_ENV") == "msvc",
    };

    let mut sources = Vec::new();
    collect_sources(&core, true, &mut sources);
    if sources.is_empty() {
        fail(&concat(&[
            "no C++ sources found under ",
            &core.to_string_lossy(),
        ]));
    }

    // The probe runs while the core compiles, and only when asked for: cargo compiles this
    // script with the package's features, so without the feature none of it is compiled.
    #[cfg(feature = "unstable-provide")]
    let probe = {
        for var in &[
            "RUSTC_BOOTSTRAP",
            "RUSTC_WRAPPER",
            "RUSTC_WORKSPACE_WRAPPER",
        ] {
            cargo("rerun-if-env-changed", var);
        }
        start_provide_probe(&out_dir)
    };

    let (cxx, ar) = find_tools(&host, &out_dir);
    // Two units beside each other when a second job may run: cargo's jobserver gives a token
    // now, or there is no jobserver to ask. Without a token the two would run one after the
    // other, and then one unit is cheaper (see `unity_units`).
    let mut jobs = Jobs {
        server: None,
        token: None,
    };
    let workers = worker_count();
    if workers > 1 {
        jobs.server = Jobserver::from_env();
        if let Some(server) = &mut jobs.server {
            jobs.token = server.try_acquire();
        }
    }
    let two = workers > 1 && (jobs.server.is_none() || jobs.token.is_some());
    let units = unity_units(&out_dir, &mut sources, two, &mut jobs);
    let objects = compile_all(&host, &cxx, &core, &out_dir, &units, &mut jobs);
    let archive = if host.msvc {
        file_in(&out_dir, "faultmark_core.lib")
    } else {
        file_in(&out_dir, "libfaultmark_core.a")
    };
    archive_objects(&host, &ar, &archive, &objects);

    cargo("rustc-link-search=native", &out_dir.to_string_lossy());
    cargo("rustc-link-lib=static", "faultmark_core");
    if let Some(runtime) = cxx_runtime(&host) {
        cargo("rustc-link-lib", &runtime);
    }
    // A shared object may link with symbols missing, and the compiler would only fail later to
    // load it, with a misleading "can't find crate"; where the linker can, refuse at link time.
    if host.os == "linux" {
        cargo("rustc-link-arg", "-Wl,-z,defs");
    }

    cargo("rustc-check-cfg", "cfg(faultmark_provide)");
    cargo("rustc-check-cfg", "cfg(faultmark_test_hooks)");
    if test_hooks() {
        cargo("rustc-cfg", "faultmark_test_hooks");
    }
    #[cfg(feature = "unstable-provide")]
    if provide_answer(probe) {
        cargo("rustc-cfg", "faultmark_provide");
    }
}

/// Tells cargo `KEY=VALUE`.
fn cargo(key: &str, value: &str) {
    println!("cargo:{key}={value}");
}

/// A C++ source of the core, with its size in bytes.
struct Source {
    path: PathBuf,
    size: u64,
    /// The unit it is dealt to, 0 or 1, or one of the two states below.
    unit: usize,
}

/// A source's unit before it is dealt to one.
const NOT_DEALT: usize = 2;
/// A source's unit once it is written into its unit.
const WRITTEN: usize = 3;

/// The C++ sources under `dir`, but the lexer's (`top`: `dir` is the core's own folder), in the
/// order the directories list them (`unity_units` puts them in order).
fn collect_sources(dir: &Path, top: bool, sources: &mut Vec<Source>) {
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => cannot(&concat(&["read ", &dir.to_string_lossy()]), &e),
    };
    for entry in entries {
        let path = match entry {
            Ok(entry) => entry.path(),
            Err(e) => cannot(&concat(&["read ", &dir.to_string_lossy()]), &e),
        };
        let size = match fs::metadata(&path) {
            Ok(meta) if meta.is_dir() => {
                if !top || path.file_name() != Some(OsStr::new(SKIPPED_DIR)) {
                    collect_sources(&path, false, sources);
                }
                continue;
            }
            Ok(meta) => meta.len(),
            Err(e) => cannot(&concat(&["read ", &path.to_string_lossy()]), &e),
        };
        if path.extension() != Some(OsStr::new("cpp")) {
            continue;
        }
        sources.push(Source {
            path,
            size,
            unit: NOT_DEALT,
        });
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

/// The variables that set `name` for the host, most specific first: `NAME_<triple>`,
/// `NAME_<triple with underscores>`, `HOST_NAME` and `NAME`. Each is watched for changes.
fn host_var_names(name: &str, host: &Host) -> [String; 4] {
    let triple = host.triple.as_str();
    let mut underscored = String::new();
    let mut from = 0;
    for i in 0..triple.len() {
        if triple.as_bytes()[i] == b'-' {
            underscored.push_str(between(triple, from, i));
            // A character pushed as a string: `push` would bring in the encoding of any char.
            #[allow(clippy::single_char_add_str)]
            underscored.push_str("_");
            from = i + 1;
        }
    }
    underscored.push_str(&triple[from..]);
    let names = [
        concat(&[name, "_", &host.triple]),
        concat(&[name, "_", &underscored]),
        concat(&["HOST_", name]),
        name.to_owned(),
    ];
    for var in &names {
        cargo("rerun-if-env-changed", var);
    }
    names
}

/// The value of the first of the host's variables for `name` that is set and not blank, with
/// the variable's name.
fn host_var(name: &str, host: &Host) -> Option<(String, String)> {
    let names = host_var_names(name, host);
    for var in &names {
        if let Ok(value) = env::var(var.as_str()) {
            if !is_blank(&value) {
                return Some((value, var.clone()));
            }
        }
    }
    None
}

/// A tool from its variables, split on whitespace (a launcher comes first), else the default.
fn tool(name: &str, host: &Host, default: &str) -> Tool {
    let mut tool = Tool::new(OsString::from(default));
    if let Some((value, var)) = host_var(name, host) {
        let mut words = value.as_str();
        if let Some(program) = next_word(&mut words) {
            tool.program = OsString::from(program);
        }
        while let Some(word) = next_word(&mut words) {
            tool.leading.push(OsString::from(word));
        }
        tool.from_var = Some(concat(&[&var, "=\"", trimmed(&value), "\""]));
    }
    tool
}

fn find_tools(host: &Host, out_dir: &Path) -> (Tool, Tool) {
    if !host.msvc {
        return (tool("CXX", host, "c++"), tool("AR", host, "ar"));
    }
    let cxx = tool("CXX", host, "cl.exe");
    let ar = tool("AR", host, "lib.exe");
    cargo("rerun-if-env-changed", "VCINSTALLDIR");
    // This script runs on the host, so a Visual Studio installation can only be there when the
    // script itself is built for windows-msvc; in any other build of it (a Linux machine that
    // plays an MSVC host in a check) the lookup is not even compiled.
    #[cfg(target_env = "msvc")]
    let (cxx, ar) = with_msvc_environment(cxx, ar, out_dir);
    #[cfg(not(target_env = "msvc"))]
    let _ = out_dir;
    (cxx, ar)
}

/// Outside a developer prompt cl.exe is not on PATH: the tools that no variable named get the
/// environment that the Visual Studio installation sets up for the host's architecture.
/// Untested: no machine of this project runs Windows with MSVC, so this lookup has never run
/// anywhere; scripts/check-windows checks only the command lines given to the tools.
#[cfg(target_env = "msvc")]
fn with_msvc_environment(mut cxx: Tool, mut ar: Tool, out_dir: &Path) -> (Tool, Tool) {
    if (cxx.from_var.is_some() && ar.from_var.is_some()) || env::var_os("VCINSTALLDIR").is_some() {
        return (cxx, ar);
    }
    if let Some(vars) = msvc_environment(out_dir) {
        let path = lookup(&vars, "PATH");
        if cxx.from_var.is_none() {
            if let Some(found) = find_in_path(path, "cl.exe") {
                cxx.program = found.into_os_string();
            }
            cxx.env = vars.clone();
        }
        if ar.from_var.is_none() {
            if let Some(found) = find_in_path(path, "lib.exe") {
                ar.program = found.into_os_string();
            }
            ar.env = vars;
        }
    }
    (cxx, ar)
}

/// PATH, INCLUDE, LIB and LIBPATH as `vcvarsall.bat` sets them for the newest Visual Studio
/// with the C++ tools, found by the installer's `vswhere.exe`; None when any step fails (the
/// compile then tries cl.exe from PATH and reports what is missing).
#[cfg(target_env = "msvc")]
fn msvc_environment(out_dir: &Path) -> Option<Vec<(OsString, OsString)>> {
    let (vcvars_arch, tools_arch) = match string_var("CARGO_CFG_TARGET_ARCH").as_str() {
        "x86_64" => ("x64", "x86.x64"),
        "x86" => ("x86", "x86.x64"),
        "aarch64" => ("arm64", "ARM64"),
        _ => return None,
    };
    cargo("rerun-if-env-changed", "ProgramFiles(x86)");
    let program_files = PathBuf::from(env::var_os("ProgramFiles(x86)")?);
    let vswhere = file_in(
        &program_files,
        "Microsoft Visual Studio\\Installer\\vswhere.exe",
    );
    let mut cmd = Tool::new(vswhere.into_os_string()).command();
    for arg in &["-latest", "-products", "*", "-requires"] {
        cmd.arg(arg);
    }
    cmd.arg(concat(&[
        "Microsoft.VisualStudio.Component.VC.Tools.",
        tools_arch,
    ]));
    for arg in &["-property", "installationPath"] {
        cmd.arg(arg);
    }
    let found = output(cmd, false)?;
    let install = found.lines().next()?.trim();
    if install.is_empty() {
        return None;
    }
    let vcvars = file_in(Path::new(install), "VC\\Auxiliary\\Build\\vcvarsall.bat");
    if !vcvars.is_file() {
        return None;
    }
    // A batch file of our own: cmd's quoting of a command line is its own, and a file needs none.
    let script = file_in(out_dir, "msvc-env.bat");
    let text = concat(&[
        "@call \"",
        &vcvars.to_string_lossy(),
        "\" ",
        vcvars_arch,
        " >nul 2>&1\r\n@if errorlevel 1 exit /b 1\r\n@set\r\n",
    ]);
    fs::write(&script, text).ok()?;
    let dumped = output(Tool::new(script.into_os_string()).command(), true)?;
    let mut vars = Vec::new();
    for line in dumped.lines() {
        if let Some((key, value)) = line.split_once('=') {
            for wanted in &["PATH", "INCLUDE", "LIB", "LIBPATH"] {
                if key.eq_ignore_ascii_case(wanted) {
                    vars.push((OsString::from(wanted), OsString::from(value)));
                }
            }
        }
    }
    Some(vars)
}

/// What a command prints on stdout, with no input and its stderr dropped; None when it cannot
/// be run, or when it fails and `must_succeed`.
#[cfg(target_env = "msvc")]
fn output(mut cmd: Command, must_succeed: bool) -> Option<String> {
    let out = cmd
        .stdin(Stdio::null())
        .stderr(Stdio::null())
        .output()
        .ok()?;
    if must_succeed && !out.status.success() {
        return None;
    }
    Some(String::from_utf8_lossy(&out.stdout).into_owned())
}

#[cfg(target_env = "msvc")]
fn lookup<'a>(vars: &'a [(OsString, OsString)], key: &str) -> Option<&'a OsStr> {
    for (k, v) in vars {
        if k == key {
            return Some(v);
        }
    }
    None
}

#[cfg(target_env = "msvc")]
fn find_in_path(path: Option<&OsStr>, program: &str) -> Option<PathBuf> {
    for dir in env::split_paths(path?) {
        let candidate = file_in(&dir, program);
        if candidate.is_file() {
            return Some(candidate);
        }
    }
    None
}

/// `dir/name`.
fn file_in(dir: &Path, name: &str) -> PathBuf {
    dir.join(name)
}

/// Compiles every unit to an object in OUT_DIR, all at once (`main` made two only when a second
/// job may run); a failure stops the build with the compiler's own diagnostics, which it has
/// already written out.
fn compile_all(
    host: &Host,
    cxx: &Tool,
    core: &Path,
    out_dir: &Path,
    units: &[OsString],
    jobs: &mut Jobs,
) -> Vec<OsString> {
    let user_flags = match host_var("CXXFLAGS", host) {
        Some((flags, _)) => flags,
        None => String::new(),
    };
    // The same sequence for both families, in their spellings: the flags of the toolchain, the
    // user's, then the standard (so that no user flag can replace it), the test hook, the include
    // directory and compile-only.
    let (std, define, include_flag, compile_only) = if host.msvc {
        (MSVC_STD, "/D", "/I", "/c")
    } else {
        (STD, "-D", "-I", "-c")
    };
    let mut flags: Vec<OsString> = Vec::new();
    if host.msvc {
        // Rust links the dynamic C runtime unless the target asks for the static one.
        let mut crt = "/MD";
        let features = string_var("CARGO_CFG_TARGET_FEATURE");
        let mut rest = features.as_str();
        while !rest.is_empty() {
            let (feature, after_it) = split_at_byte(rest, b',');
            if feature == "crt-static" {
                crt = "/MT";
            }
            rest = after_it;
        }
        for flag in &["/nologo", "/EHsc", "/utf-8", MSVC_OPT_LEVEL, crt] {
            flags.push(OsString::from(flag));
        }
    } else {
        flags.push(OsString::from(OPT_LEVEL));
        // Windows code is position-independent anyway, and MinGW's GCC warns about the flag.
        if host.os != "windows" {
            flags.push(OsString::from("-fPIC"));
        }
    }
    let mut rest = user_flags.as_str();
    while let Some(flag) = next_word(&mut rest) {
        flags.push(OsString::from(flag));
    }
    flags.push(OsString::from(std));
    if test_hooks() {
        flags.push(OsString::from(concat(&[define, "FAULTMARK_TEST_HOOKS"])));
    }
    let mut include = OsString::from(include_flag);
    include.push(core.as_os_str());
    flags.push(include);
    flags.push(OsString::from(compile_only));

    let names = if host.msvc {
        ["part-0.obj", "part-1.obj"]
    } else {
        ["part-0.o", "part-1.o"]
    };
    let mut objects = Vec::new();
    for name in &names[..units.len()] {
        objects.push(file_in(out_dir, name).into_os_string());
    }

    // Every unit at once: the first under the token this script holds, the second under the
    // token taken for it (or with no jobserver to ask). That token goes back as soon as either
    // compile ends, since one compile then runs under the script's own. Waiting on the child
    // processes needs no threads: they are looked at every few milliseconds.
    let mut children: [Option<Child>; 2] = [None, None];
    for i in 0..units.len() {
        match compile(host, cxx, &flags, &units[i], &objects[i]).spawn() {
            Ok(child) => children[i] = Some(child),
            Err(e) => {
                // The same for every unit: stop the other and say it once.
                jobs.give_back();
                if let Some(child) = &mut children[0] {
                    let _ = child.kill();
                    let _ = child.wait();
                }
                cannot_run(host, cxx, "CXX", &e);
            }
        }
    }
    let mut failures = String::new();
    loop {
        let mut running = false;
        for i in 0..2 {
            let Some(child) = &mut children[i] else {
                continue;
            };
            let (problem, open, detail, close) = match child.try_wait() {
                Ok(None) => {
                    running = true;
                    continue;
                }
                Ok(Some(status)) if status.success() => ("", "", String::new(), ""),
                Ok(Some(status)) => ("failed to compile ", " (", shown(&status), ")"),
                Err(e) => ("lost the compiler compiling ", ": ", shown(&e), ""),
            };
            children[i] = None;
            jobs.give_back();
            if !problem.is_empty() {
                let unit = units[i].to_string_lossy();
                let separator = if failures.is_empty() { "" } else { "\n" };
                failures.push_str(&concat(&[
                    separator,
                    &cxx.name(),
                    ": ",
                    problem,
                    &unit,
                    open,
                    &detail,
                    close,
                ]));
            }
        }
        if !running {
            break;
        }
        thread::sleep(POLL);
    }
    if !failures.is_empty() {
        fail(&failures);
    }
    objects
}

/// The command that compiles `unit` to `object`.
fn compile(host: &Host, cxx: &Tool, flags: &[OsString], unit: &OsStr, object: &OsStr) -> Command {
    let mut cmd = cxx.command();
    cmd.args(flags).arg(unit);
    if host.msvc {
        let mut out = OsString::from("/Fo");
        out.push(object);
        cmd.arg(out.as_os_str());
    } else {
        cmd.arg(OsStr::new("-o")).arg(object);
    }
    cmd
}

/// The jobserver, when one can be reached, and the token taken from it for a second unit.
struct Jobs {
    server: Option<Jobserver>,
    token: Option<u8>,
}

impl Jobs {
    /// Gives the token taken, if any, back to the jobserver.
    fn give_back(&mut self) {
        if let (Some(server), Some(byte)) = (&mut self.server, self.token.take()) {
            server.release(byte);
        }
    }
}

/// Cargo's jobserver, as GNU make defines it: a pipe (or a named fifo) that holds one byte for
/// each job that may start beside those running. Every process cargo starts runs under one
/// token that cargo took for it; it reads a byte for each further job, and writes that byte
/// back when the job ends. Reached on Linux only, through the pipe's entries in /proc.
#[cfg(target_os = "linux")]
struct Jobserver {
    /// The pipe's read end opened afresh, non-blocking: its own open file, so the flag leaves
    /// cargo's (blocking) one alone.
    read: fs::File,
    write: fs::File,
}

#[cfg(target_os = "linux")]
impl Jobserver {
    /// The jobserver of `CARGO_MAKEFLAGS`: `--jobserver-auth=R,W` (or the older
    /// `--jobserver-fds=R,W`) with the pipe's inherited descriptors, or
    /// `--jobserver-auth=fifo:PATH`. None where it names none, or where the descriptors are not
    /// open pipes.
    fn from_env() -> Option<Jobserver> {
        let Ok(makeflags) = env::var("CARGO_MAKEFLAGS") else {
            return None;
        };
        // The last of the current spelling, else the last of the older one.
        let (mut value, mut current) = ("", false);
        let mut words = makeflags.as_str();
        while let Some(word) = next_word(&mut words) {
            if let Some(auth) = after(word, "--jobserver-auth=") {
                (value, current) = (auth, true);
            } else if let Some(fds) = after(word, "--jobserver-fds=") {
                if !current {
                    value = fds;
                }
            }
        }
        let (read, write) = match after(value, "fifo:") {
            Some(path) => (path.to_owned(), path.to_owned()),
            None => match split_at_byte(value, b',') {
                (read, write) if number(read).is_some() && number(write).is_some() => (
                    concat(&["/proc/self/fd/", read]),
                    concat(&["/proc/self/fd/", write]),
                ),
                _ => return None,
            },
        };
        open_pipe(Path::new(read.as_str()), Path::new(write.as_str()))
    }

    /// A token if the jobserver has one to spare now.
    fn try_acquire(&mut self) -> Option<u8> {
        use std::io::Read;
        let mut byte = [0u8];
        match self.read.read(&mut byte) {
            Ok(1) => Some(byte[0]),
            _ => None,
        }
    }

    /// Gives a token back. Only a pipe full of tokens could refuse it, and that one lacks none.
    fn release(&mut self, byte: u8) {
        use std::io::Write;
        // One byte into a pipe goes in whole or not at all.
        let _ = self.write.write(&[byte]);
    }
}

/// `text` without `prefix`, if it starts so.
#[cfg(any(target_os = "linux", feature = "unstable-provide"))]
fn after<'a>(text: &'a str, prefix: &str) -> Option<&'a str> {
    if text.len() >= prefix.len() && text.as_bytes()[..prefix.len()] == *prefix.as_bytes() {
        Some(&text[prefix.len()..])
    } else {
        None
    }
}

/// Opens both ends of the jobserver's pipe anew, non-blocking (a write end then opens only while
/// the pipe has a reader, as it has: ours), and checks that they are pipes.
#[cfg(target_os = "linux")]
fn open_pipe(read: &Path, write: &Path) -> Option<Jobserver> {
    use std::os::unix::fs::OpenOptionsExt;
    // O_NONBLOCK, whose value Linux gives per architecture.
    let nonblock = if cfg!(any(
        target_arch = "mips",
        target_arch = "mips64",
        target_arch = "mips32r6",
        target_arch = "mips64r6"
    )) {
        0o200
    } else if cfg!(any(target_arch = "sparc", target_arch = "sparc64")) {
        0o40000
    } else {
        0o4000
    };
    let mut options = fs::OpenOptions::new();
    options.custom_flags(nonblock);
    let Ok(read) = options.read(true).open(read) else {
        return None;
    };
    let Ok(write) = options.read(false).write(true).open(write) else {
        return None;
    };
    if is_fifo(&read) && is_fifo(&write) {
        Some(Jobserver { read, write })
    } else {
        None
    }
}

#[cfg(target_os = "linux")]
fn is_fifo(file: &fs::File) -> bool {
    use std::os::unix::fs::FileTypeExt;
    match file.metadata() {
        Ok(meta) => meta.file_type().is_fifo(),
        Err(_) => false,
    }
}

/// Elsewhere no jobserver is reached: two units whenever there are two workers.
#[cfg(not(target_os = "linux"))]
struct Jobserver;

#[cfg(not(target_os = "linux"))]
impl Jobserver {
    fn from_env() -> Option<Jobserver> {
        None
    }

    fn try_acquire(&mut self) -> Option<u8> {
        None
    }

    fn release(&mut self, _byte: u8) {}
}

/// The one message for a tool that cannot be started: what is missing, what to install, and
/// which variable chooses another.
fn cannot_run(host: &Host, tool: &Tool, var: &str, e: &std::io::Error) -> ! {
    let what = if var == "CXX" {
        "C++ compiler"
    } else {
        "archiver"
    };
    let name = tool.name();
    let named = match &tool.from_var {
        Some(from) => concat(&["`", &name, "` (from ", from, ")"]),
        None => concat(&["`", &name, "`"]),
    };
    if e.kind() != ErrorKind::NotFound {
        cannot(&concat(&["run the ", what, " ", &named]), e);
    }
    let install = if host.msvc {
        "the MSVC build tools (Visual Studio Build Tools, workload \"Desktop development with \
         C++\"; they are found through the Visual Studio installer)"
    } else if host.os == "windows" {
        "MinGW-w64 with g++ (for example MSYS2's mingw-w64-x86_64-gcc) and put it on PATH"
    } else if host.os == "macos" {
        "the Xcode command line tools (`xcode-select --install`)"
    } else if var == "CXX" {
        "g++ or clang++ (for example `apt install g++`)"
    } else {
        "binutils, which provides `ar`"
    };
    fail(&concat(&[
        "no ",
        what,
        " found: ",
        &named,
        " is not installed or not on PATH\n\
         faultmark-derive compiles its C++ core (C++17) when it is built.\n\
         help: install ",
        install,
        ", or set ",
        var,
        " (or HOST_",
        var,
        ", or ",
        var,
        "_",
        &host.triple,
        ") to the ",
        what,
        " to use",
    ]));
}

/// Joins the sources into translation units: two when `two` (a second job may run beside the
/// first), else one. Every unit of the core includes the same headers, and parsing those and
/// compiling their inline code is a large part of a unit's compile time, so a few large units
/// build several times faster than one per source file. One unit costs the least CPU, but two
/// finish in little more than half the wall time where a second core is free, and this compile
/// is on the critical path of a cold build: so the two are made as equal as the sources allow,
/// each source (largest first) going to the unit with fewer bytes so far, and the build waits
/// for neither much longer than for the other whichever files grow or shrink. A split along the
/// layers would instantiate a little less of what the layers share, but no boundary between
/// layers halves the core. Within a unit the sources come in order of path. `jobs` is there to
/// give its token back should a unit not be written.
fn unity_units(
    out_dir: &Path,
    sources: &mut [Source],
    two: bool,
    jobs: &mut Jobs,
) -> Vec<OsString> {
    // Dealt largest first, equal sizes in order of path, so that every build makes the same
    // units whatever order the directories list their files in. Both orders are found by
    // selection: for a core of a few dozen files the library's sort costs more to compile than
    // this to run.
    let mut bytes = [0u64; 2];
    for _ in 0..sources.len() {
        let mut next = usize::MAX;
        for i in 0..sources.len() {
            let source = &sources[i];
            if source.unit != NOT_DEALT {
                continue;
            }
            if next == usize::MAX || {
                let best = &sources[next];
                source.size > best.size || (source.size == best.size && best.path > source.path)
            } {
                next = i;
            }
        }
        let unit = if two && bytes[1] < bytes[0] { 1 } else { 0 };
        bytes[unit] += sources[next].size;
        sources[next].unit = unit;
    }
    let mut units = Vec::new();
    for unit in 0..2 {
        let mut text = String::new();
        loop {
            let mut next = usize::MAX;
            for i in 0..sources.len() {
                if sources[i].unit == unit
                    && (next == usize::MAX || sources[next].path > sources[i].path)
                {
                    next = i;
                }
            }
            if next == usize::MAX {
                break;
            }
            sources[next].unit = WRITTEN;
            text.push_str("#include \"");
            text.push_str(&sources[next].path.to_string_lossy());
            text.push_str("\"\n");
        }
        if text.is_empty() {
            continue;
        }
        let name = if units.is_empty() {
            "unity-0.cpp"
        } else {
            "unity-1.cpp"
        };
        let path = file_in(out_dir, name);
        // Rewrite only on change, so that an unchanged unit keeps its timestamp.
        let same = match fs::read_to_string(&path) {
            Ok(old) => old == text,
            Err(_) => false,
        };
        if !same {
            if let Err(e) = fs::write(&path, text.as_bytes()) {
                jobs.give_back();
                cannot(&concat(&["write ", &path.to_string_lossy()]), &e);
            }
        }
        units.push(path.into_os_string());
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
        Ok(jobs) => number(&jobs).unwrap_or(0),
        Err(_) => 0,
    };
    if jobs > 0 && jobs < cores {
        jobs
    } else {
        cores
    }
}

fn archive_objects(host: &Host, ar: &Tool, archive: &Path, objects: &[OsString]) {
    // `ar` adds to an existing archive; start afresh so that no stale object survives.
    let _ = fs::remove_file(archive);
    let mut cmd = ar.command();
    if host.msvc {
        let mut out = OsString::from("/OUT:");
        out.push(archive.as_os_str());
        cmd.arg(OsStr::new("/nologo")).arg(out.as_os_str());
    } else {
        cmd.arg(OsStr::new("crs")).arg(archive.as_os_str());
    }
    match cmd.args(objects).status() {
        Ok(status) if status.success() => {}
        Ok(status) => fail(&concat(&[
            &ar.name(),
            ": failed to archive the C++ core (",
            &shown(&status),
            ")",
        ])),
        Err(e) => cannot_run(host, ar, "AR", &e),
    }
}

/// The C++ runtime to link: `CXXSTDLIB` when set (blank means none), else the platform's usual
/// one. cl.exe names its runtime in the objects, so MSVC needs none here.
fn cxx_runtime(host: &Host) -> Option<String> {
    for var in &host_var_names("CXXSTDLIB", host) {
        if let Ok(lib) = env::var(var.as_str()) {
            let lib = trimmed(&lib);
            return if lib.is_empty() {
                None
            } else {
                Some(lib.to_owned())
            };
        }
    }
    if host.msvc {
        return None;
    }
    let runtime = match host.os.as_str() {
        "macos" | "ios" | "freebsd" | "openbsd" => "c++",
        _ => "stdc++",
    };
    Some(runtime.to_owned())
}

/// Starts asking whether the compiler, run as cargo runs it, accepts the unstable error member
/// access and the attribute that lets the derive's expansion use it: the probe's success is the
/// answer. Err says why it could not even start.
///
/// The command is the build's own: `RUSTC_WRAPPER`, then `RUSTC_WORKSPACE_WRAPPER` (which cargo
/// sets for a build script only where the package is a member of the workspace it builds), then
/// `$RUSTC`, followed by the flags cargo passes, since flags such as `-Zallow-features` change
/// the answer. The probe caps lints: a lint the user denies (`-Dmissing-docs`, `-Dwarnings`)
/// says nothing about the feature, and would otherwise turn `provide` off without a word.
#[cfg(feature = "unstable-provide")]
fn start_provide_probe(out_dir: &Path) -> Result<Child, String> {
    const PROBE: &str = "#![feature(error_generic_member_access, allow_internal_unstable)]\n\
        #![allow(internal_features)]\n\
        pub fn probe<'a>(e: &'a dyn std::error::Error, r: &mut std::error::Request<'a>) { e.provide(r) }\n\
        #[allow_internal_unstable(error_generic_member_access)]\n\
        #[macro_export]\n\
        macro_rules! probe { () => {} }\n";
    let probe = file_in(out_dir, "probe_provide.rs");
    if let Err(e) = fs::write(&probe, PROBE) {
        return Err(concat(&[
            "cannot write ",
            &probe.to_string_lossy(),
            ": ",
            &e.to_string(),
        ]));
    }
    let mut words = Vec::new();
    for var in &["RUSTC_WRAPPER", "RUSTC_WORKSPACE_WRAPPER"] {
        if let Some(word) = non_empty_var(var) {
            words.push(word);
        }
    }
    match non_empty_var("RUSTC") {
        Some(rustc) => words.push(rustc),
        None => words.push(OsString::from("rustc")),
    }
    let mut tool = Tool::new(words.remove(0));
    tool.leading = words;
    let mut cmd = tool.command();
    for arg in &[
        "--edition",
        "2021",
        "--crate-type",
        "lib",
        "--emit",
        "metadata",
        "--crate-name",
        "probe_provide",
        "--cap-lints",
        "allow",
        "-o",
    ] {
        cmd.arg(arg);
    }
    cmd.arg(file_in(out_dir, "libprobe_provide.rmeta"))
        .arg(&probe)
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::piped());
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        for flag in flags.split('\x1f') {
            if !flag.is_empty() {
                cmd.arg(flag);
            }
        }
    }
    match cmd.spawn() {
        Ok(child) => Ok(child),
        Err(e) => Err(concat(&[
            "cannot run `",
            &tool.name(),
            "`: ",
            &e.to_string(),
        ])),
    }
}

/// Whether the derive generates `provide`: the probe passed. A compiler that refuses unstable
/// features altogether (stable or beta without RUSTC_BOOTSTRAP) is the documented "no", and
/// stays silent. Any other refusal (the feature not allowed by `-Zallow-features`, a nightly on
/// which the API has changed, a probe that could not run) is a warning with the compiler's
/// reason, and the build goes on without `provide`: the feature may be turned on by any crate of
/// the graph, and must not break the build of the others, but the one who asked must hear why
/// it does nothing.
#[cfg(feature = "unstable-provide")]
fn provide_answer(probe: Result<Child, String>) -> bool {
    let (what, reason) = match probe {
        Err(reason) => ("could not ask the compiler whether it allows", reason),
        Ok(child) => match child.wait_with_output() {
            Ok(out) if out.status.success() => return true,
            Ok(out) => {
                let stderr = String::from_utf8_lossy(&out.stderr);
                let reason = match refusal(&stderr) {
                    Some(reason) if reason.is_empty() => {
                        concat(&["the compiler failed (", &out.status.to_string(), ")"])
                    }
                    Some(reason) => reason,
                    None => return false,
                };
                ("the compiler refused", reason)
            }
            Err(e) => (
                "could not ask the compiler whether it allows",
                concat(&["lost the compiler: ", &e.to_string()]),
            ),
        },
    };
    cargo(
        "warning",
        &concat(&[
            "the `unstable-provide` feature is on, but derived errors implement no `provide`: ",
            what,
            " `error_generic_member_access`",
        ]),
    );
    for line in reason.lines() {
        cargo("warning", line);
    }
    false
}

/// Why the probe's compiler refused it, from its messages: their headlines, at most a few; empty
/// when it gave none. None when it refuses `#![feature]` on its release channel.
#[cfg(feature = "unstable-provide")]
fn refusal(stderr: &str) -> Option<String> {
    const MAX_LINES: usize = 4;
    let mut reason = String::new();
    let mut lines = 0;
    let mut first_other = "";
    for line in stderr.lines() {
        if after(line, "error[E0554]").is_some() {
            return None;
        }
        if first_other.is_empty() && !is_blank(line) {
            first_other = line;
        }
        if after(line, "error").is_none() || after(line, "error: aborting").is_some() {
            continue;
        }
        if lines < MAX_LINES {
            if lines > 0 {
                reason.push('\n');
            }
            reason.push_str(line);
        }
        lines += 1;
    }
    if lines > MAX_LINES {
        reason.push_str(&concat(&[
            "\n(and ",
            &(lines - MAX_LINES).to_string(),
            " more)",
        ]));
    }
    if lines == 0 {
        // A wrapper's own complaint, say: its first line is all there is to go on.
        reason.push_str(first_other);
    }
    Some(reason)
}

/// A variable that is set and not empty.
#[cfg(feature = "unstable-provide")]
fn non_empty_var(var: &str) -> Option<OsString> {
    match env::var_os(var) {
        Some(v) if !v.is_empty() => Some(v),
        _ => None,
    }
}

/// The number that `text` writes in decimal digits, if it is one that fits.
fn number(text: &str) -> Option<usize> {
    if text.is_empty() {
        return None;
    }
    let mut n: usize = 0;
    for &digit in text.as_bytes() {
        if !digit.is_ascii_digit() {
            return None;
        }
        n = n.checked_mul(10)?.checked_add(usize::from(digit - b'0'))?;
    }
    Some(n)
}

/// A variable cargo sets, or empty.
// A match: the library's `unwrap_or_default` is one more generic to compile.
#[allow(clippy::manual_unwrap_or_default)]
fn string_var(var: &str) -> String {
    match env::var(var) {
        Ok(value) => value,
        Err(_) => String::new(),
    }
}

fn required_var(var: &str) -> OsString {
    match env::var_os(var) {
        Some(v) => v,
        None => fail(&concat(&["cargo did not set ", var])),
    }
}

/// The parts one after the other.
fn concat(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text
}

/// Stops with "cannot WHAT: ERROR".
fn cannot(what: &str, e: &std::io::Error) -> ! {
    fail(&concat(&["cannot ", what, ": ", &shown(e)]));
}

/// What `value` displays: one function for every type shown, where `to_string` would be one
/// for each.
fn shown(value: &dyn std::fmt::Display) -> String {
    format!("{value}")
}

/// The first word of `rest`, which then holds what follows it; None when only whitespace is
/// left. Words are split as `str::split_whitespace` splits them, by one loop here rather than
/// the library's pattern searchers.
fn next_word<'a>(rest: &mut &'a str) -> Option<&'a str> {
    let text = *rest;
    let mut start = None;
    let mut at = 0;
    for c in text.chars() {
        if !c.is_whitespace() {
            if start.is_none() {
                start = Some(at);
            }
        } else if let Some(start) = start {
            let (word, after) = text.split_at(at);
            *rest = after;
            return Some(&word[start..]);
        }
        at += c.len_utf8();
    }
    *rest = "";
    match start {
        Some(start) => Some(&text[start..]),
        None => None,
    }
}

/// Whether `text` is empty or all whitespace.
fn is_blank(text: &str) -> bool {
    let mut rest = text;
    next_word(&mut rest).is_none()
}

/// `text` without the whitespace around it, as `str::trim` cuts it.
fn trimmed(text: &str) -> &str {
    let mut rest = text;
    let mut start = None;
    let mut end = 0;
    while let Some(word) = next_word(&mut rest) {
        end = text.len() - rest.len();
        if start.is_none() {
            start = Some(end - word.len());
        }
    }
    match start {
        Some(start) => between(text, start, end),
        None => "",
    }
}

/// `text[start..end]`, by the one way of slicing a string that the script uses elsewhere.
fn between(text: &str, start: usize, end: usize) -> &str {
    &text.split_at(end).0[start..]
}

/// `text` before the first `byte` and after it; all of it and nothing when it has none.
/// `byte` is ASCII, so that both sides are whole characters.
fn split_at_byte(text: &str, byte: u8) -> (&str, &str) {
    let bytes = text.as_bytes();
    let mut at = 0;
    while at < bytes.len() {
        if bytes[at] == byte {
            let (before, after) = text.split_at(at);
            return (before, &after[1..]);
        }
        at += 1;
    }
    (text, "")
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}
