//! faultmark as `fm`: `extern crate fm as faultmark;` at the crate root gives every module the
//! name, and a module may instead `use fm as faultmark;` (here `by_use`).

extern crate fm as faultmark;

use std::num::ParseIntError;

pub mod deeper {
    pub mod still {
        #[derive(fm::Error, Debug)]
        #[error("invalid port {text:?}")]
        pub struct PortError {
            pub text: String,
            #[source]
            pub cause: super::super::ParseIntError,
        }
    }
}

pub mod by_use {
    use fm as faultmark;

    #[derive(fm::Error, Debug)]
    #[error("the count is not a number")]
    pub struct CountError(#[from] pub std::num::ParseIntError);
}
