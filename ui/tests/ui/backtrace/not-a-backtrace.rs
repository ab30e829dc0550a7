use std::backtrace::Backtrace;
use std::io;

use faultmark::Error;

// A field marked #[backtrace] that is neither a backtrace nor the source: `provide` could not
// offer it, so it is an error on every compiler, at the field, with the attribute as the reason.
#[derive(Error, Debug)]
#[error("plain")]
pub struct Plain {
    #[backtrace]
    trace: String,
}

#[derive(Error, Debug)]
#[error("optional")]
pub struct Optional {
    #[backtrace]
    trace: Option<String>,
}

// An error beside its own backtrace must be marked #[source] to be asked for one.
#[derive(Error, Debug)]
#[error("an error, not the source")]
pub struct NotTheSource {
    #[backtrace]
    inner: io::Error,
}

#[derive(Error, Debug)]
#[error("generic")]
pub struct Generic<T> {
    #[backtrace]
    trace: T,
}

#[derive(Error, Debug)]
#[error("tuple")]
pub struct Tuple(u8, #[backtrace] Option<String>);

#[derive(Error, Debug)]
pub enum Variants {
    #[error("plain")]
    Plain(#[backtrace] String),
    #[error("optional")]
    Optional {
        #[backtrace]
        trace: Option<u32>,
    },
    // Fine: a backtrace, behind a box.
    #[error("boxed")]
    Boxed(#[backtrace] Box<Backtrace>),
}

fn main() {}
