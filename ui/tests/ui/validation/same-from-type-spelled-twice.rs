use faultmark::Error;
use std::io;

type IoError = io::Error;

// Two spellings of one type that the derive cannot tell apart: the compiler finds the two
// conversions in conflict, and says so at the second `#[from]` field, as it would at a second
// hand-written impl.
#[derive(Error, Debug)]
pub enum Load {
    #[error("reading")]
    Read(#[from] io::Error),
    #[error("writing")]
    Write(#[from] std::io::Error),
}

#[derive(Error, Debug)]
pub enum Store {
    #[error("first")]
    First {
        #[from]
        source: IoError,
    },
    #[error("second")]
    Second {
        #[from]
        source: io::Error,
    },
}

fn main() {}
