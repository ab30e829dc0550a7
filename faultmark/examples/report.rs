//! Loads a made-up configuration, fails in a few ways, and reports each failure with its chain
//! of causes: every message, source and conversion below is written by `#[derive(Error)]`.
//!
//!     cargo run -p faultmark --example report

use std::error::Error as _;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};

use faultmark::Error;

/// What can go wrong when reading a configuration file.
#[derive(Error, Debug)]
pub enum ConfigError {
    #[error("cannot read {path}")]
    Read {
        path: PathBuf,
        #[source]
        cause: io::Error,
    },

    #[error("line {line}: expected `key = value`, found {found:?}")]
    Syntax { line: usize, found: String },

    #[error("unknown key `{0}` (known keys: {known})", known = KNOWN_KEYS.join(", "))]
    UnknownKey(String),

    #[error("i/o failure")]
    Io(#[from] io::Error),
}

const KNOWN_KEYS: &[&str] = &["name", "threads"];

/// The application's error: its own failures, and configuration errors passed through as they are.
#[derive(Error, Debug)]
pub enum AppError {
    #[error("{threads} threads requested, at most {max} allowed")]
    TooManyThreads { threads: u32, max: u32 },

    #[error(transparent)]
    Config(#[from] ConfigError),
}

fn parse(text: &str) -> Result<Vec<(String, String)>, ConfigError> {
    let mut pairs = Vec::new();
    for (i, line) in text.lines().enumerate() {
        let Some((key, value)) = line.split_once('=') else {
            return Err(ConfigError::Syntax {
                line: i + 1,
                found: line.to_owned(),
            });
        };
        let key = key.trim();
        if !KNOWN_KEYS.contains(&key) {
            return Err(ConfigError::UnknownKey(key.to_owned()));
        }
        pairs.push((key.to_owned(), value.trim().to_owned()));
    }
    Ok(pairs)
}

fn load(path: &Path) -> Result<Vec<(String, String)>, ConfigError> {
    let text = fs::read_to_string(path).map_err(|cause| ConfigError::Read {
        path: path.to_owned(),
        cause,
    })?;
    parse(&text)
}

fn start(config: &str) -> Result<(), AppError> {
    for (key, value) in parse(config)? {
        if key == "threads" {
            let threads: u32 = value.parse().unwrap_or(0);
            if threads > 64 {
                return Err(AppError::TooManyThreads { threads, max: 64 });
            }
        }
    }
    Ok(())
}

fn flush(out: &mut dyn io::Write) -> Result<(), ConfigError> {
    // `?` turns the io::Error into ConfigError::Io through the derived From impl.
    out.flush()?;
    Ok(())
}

/// A writer that always fails, to show an error built by `?`.
struct Broken;

impl io::Write for Broken {
    fn write(&mut self, _: &[u8]) -> io::Result<usize> {
        Err(io::Error::new(io::ErrorKind::BrokenPipe, "pipe closed"))
    }

    fn flush(&mut self) -> io::Result<()> {
        Err(io::Error::new(io::ErrorKind::BrokenPipe, "pipe closed"))
    }
}

fn report(error: &dyn std::error::Error) {
    println!("error: {error}");
    let mut cause = error.source();
    while let Some(e) = cause {
        println!("  caused by: {e}");
        cause = e.source();
    }
}

fn main() {
    let failures: Vec<Box<dyn std::error::Error>> = vec![
        Box::new(load(Path::new("/nonexistent/faultmark/app.toml")).unwrap_err()),
        Box::new(parse("name = demo\nthreads 8").unwrap_err()),
        Box::new(start("name = demo\ncolour = blue").unwrap_err()),
        Box::new(start("threads = 128").unwrap_err()),
        Box::new(flush(&mut Broken).unwrap_err()),
    ];
    for failure in &failures {
        report(failure.as_ref());
    }
    // Transparent: the wrapper shows the inner message and shares its source.
    let wrapped = AppError::from(ConfigError::Read {
        path: "app.toml".into(),
        cause: io::ErrorKind::NotFound.into(),
    });
    assert_eq!(wrapped.to_string(), "cannot read app.toml");
    assert!(wrapped.source().is_some());
}
