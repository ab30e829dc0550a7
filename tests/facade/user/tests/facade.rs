//! The types derived through the facade behave as with a direct dependency: messages, sources,
//! `From` through `?`. A test crate derives too, with the same `use`.

use std::error::Error as _;
use std::io;

use facade::faultmark;
use facade_user::nested::{Facade, StartError};
use facade_user::LoadError;

#[derive(facade::Error, Debug)]
#[error("in the test: {0}")]
struct Local(u8);

fn read() -> Result<(), LoadError> {
    Err(io::Error::new(io::ErrorKind::WriteZero, "disk full"))?
}

#[test]
fn derived_through_the_facade() {
    let read = LoadError::Read {
        path: "app.toml".into(),
        cause: io::Error::new(io::ErrorKind::NotFound, "no such file"),
    };
    assert_eq!(read.to_string(), "cannot read app.toml");
    assert_eq!(read.source().unwrap().to_string(), "no such file");
    assert_eq!(
        LoadError::UnknownKey(3, "colour".into()).to_string(),
        "line 3: unknown key \"colour\""
    );

    let io = read_err();
    assert!(matches!(io, LoadError::Io(_)));
    assert_eq!(io.to_string(), "disk full");

    let start = StartError {
        name: "web".into(),
        cause: io,
    };
    assert_eq!(start.to_string(), "cannot start web");
    assert_eq!(start.source().unwrap().to_string(), "disk full");

    let facade = Facade::from(facade::FacadeError("closed"));
    assert_eq!(facade.to_string(), "facade: closed");
    assert_eq!(Local(7).to_string(), "in the test: 7");
}

fn read_err() -> LoadError {
    read().unwrap_err()
}
