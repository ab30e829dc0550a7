//! Error types of a `#![no_std]` library with alloc: owned text, and boxed
//! `dyn Error + Send + Sync` sources, as a plugin host without std holds them.

#![no_std]
#![deny(warnings)]

extern crate alloc;

use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec::Vec;

use faultmark::Error;

pub type BoxError = Box<dyn core::error::Error + Send + Sync>;

#[derive(Error, Debug)]
pub enum PluginError {
    #[error("plugin {name} failed")]
    Failed {
        name: String,
        #[source]
        cause: BoxError,
    },
    #[error("plugin host failed")]
    Host(#[from] BoxError),
    #[error(transparent)]
    Forwarded(BoxError),
    #[error("{} of {} plugins loaded: {}", .loaded.len(), .wanted, .loaded.join(", "))]
    Partial {
        loaded: Vec<&'static str>,
        wanted: usize,
    },
}

/// A boxed source of the plain kind, without `Send` and `Sync`.
#[derive(Error, Debug)]
#[error("local failure")]
pub struct Local(#[source] pub Box<dyn core::error::Error>);

#[cfg(test)]
mod tests {
    use alloc::string::ToString;
    use alloc::vec;
    use core::error::Error as _;

    use super::*;

    #[test]
    fn boxed_sources() {
        let failed = PluginError::Failed {
            name: "gzip".into(),
            cause: BoxError::from("bad header"),
        };
        assert_eq!(failed.to_string(), "plugin gzip failed");
        assert_eq!(failed.source().unwrap().to_string(), "bad header");

        let host = PluginError::from(BoxError::from("out of memory"));
        assert_eq!(host.to_string(), "plugin host failed");
        assert_eq!(host.source().unwrap().to_string(), "out of memory");

        let forwarded = PluginError::Forwarded(Box::new(PluginError::from(BoxError::from("io"))));
        assert_eq!(forwarded.to_string(), "plugin host failed");
        assert_eq!(forwarded.source().unwrap().to_string(), "io");

        let local = Local(Box::new(host));
        assert_eq!(local.source().unwrap().to_string(), "plugin host failed");
    }

    #[test]
    fn messages_over_owned_fields() {
        let partial = PluginError::Partial {
            loaded: vec!["gzip", "zstd"],
            wanted: 3,
        };
        assert_eq!(partial.to_string(), "2 of 3 plugins loaded: gzip, zstd");
        assert!(partial.source().is_none());
    }
}
