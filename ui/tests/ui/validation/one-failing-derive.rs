// One broken derive among working ones: only its own error is reported, and nothing that uses
// the broken type, or the working ones, fails with it.
use faultmark::Error;
use std::error::Error as _;
use std::fmt::Display;
use std::io;

#[derive(Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadError {
    path: String,
    #[source]
    cause: io::Error,
}

#[derive(Error, Debug)]
pub enum ConfigError {
    #[error("i/o failure")]
    Io(#[from] io::Error),
    #[error("line {0}: {1}")]
    Syntax(usize, String),
    #[error(transparent)]
    Read(ReadError),
}

#[derive(Error, Debug)]
#[error("wrapped: {0}")]
pub struct Wrapped<T: Display>(T);

#[derive(Error, Debug)]
pub enum Broken {
    #[error("first")]
    First,
    #[error("second")]
    Second(#[from] io::Error, u32),
}

fn load() -> Result<(), ConfigError> {
    Err(io::Error::other("disk"))?;
    Ok(())
}

fn report(e: &dyn std::error::Error) -> String {
    let mut text = e.to_string();
    if let Some(source) = e.source() {
        text += &format!(": {source}");
    }
    text
}

pub fn main() {
    let read = ReadError { path: "/etc/app".into(), cause: io::Error::other("gone") };
    let _ = read.source().is_some();
    let _ = report(&read);
    let _ = report(&load().unwrap_err());
    let _ = report(&Wrapped(5));
    let _ = report(&ConfigError::Syntax(1, "x".into()));
    let broken = Broken::First;
    let _ = report(&broken);
    let _: Box<dyn std::error::Error> = Box::new(broken);
}
