//! Error types derived through the facade, in two modules: each module that derives brings
//! `faultmark` into scope from the facade.

use std::io;

use facade::faultmark;

#[derive(facade::Error, Debug)]
pub enum LoadError {
    #[error("cannot read {path}")]
    Read {
        path: String,
        #[source]
        cause: io::Error,
    },
    #[error("line {0}: unknown key {1:?}")]
    UnknownKey(usize, String),
    #[error(transparent)]
    Io(#[from] io::Error),
}

pub mod nested {
    use facade::faultmark;
    use facade::Error;

    use super::LoadError;

    #[derive(Error, Debug)]
    #[error("cannot start {name}")]
    pub struct StartError {
        pub name: String,
        #[source]
        pub cause: LoadError,
    }

    #[derive(Error, Debug)]
    #[error(transparent)]
    pub struct Facade(#[from] pub facade::FacadeError);
}
