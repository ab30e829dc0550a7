//! Edition 2015: as in later editions, each module that derives brings the facade's
//! `faultmark` into scope.

extern crate facade;

pub mod nested {
    use facade::faultmark;
    use std::io;

    #[derive(facade::Error, Debug)]
    pub enum SyncError {
        #[error("cannot sync {0}")]
        Sync(String, #[source] io::Error),
        #[error(transparent)]
        Io(#[from] io::Error),
    }
}

#[cfg(test)]
mod tests {
    use std::error::Error;
    use std::io;

    use nested::SyncError;

    #[test]
    fn derived_through_the_facade_in_edition_2015() {
        let cause = io::Error::new(io::ErrorKind::TimedOut, "timed out");
        let err = SyncError::Sync("journal".into(), cause);
        assert_eq!(err.to_string(), "cannot sync journal");
        assert_eq!(err.source().unwrap().to_string(), "timed out");
        let io = SyncError::from(io::Error::new(io::ErrorKind::BrokenPipe, "gone"));
        assert_eq!(io.to_string(), "gone");
    }
}
