//! A `#![no_std]` library with alloc: what the derive writes names no path into std, and the
//! error trait through faultmark, which takes it from core when built without std.
#![no_std]

extern crate alloc;

use alloc::boxed::Box;

use faultmark::Error;

#[derive(Error, Debug)]
pub enum DriverError {
    #[error("bus timed out after {0} ms")]
    Timeout(u32),
    #[error(transparent)]
    Plugin(#[from] Box<dyn core::error::Error + Send + Sync>),
}

#[derive(Error, Debug)]
#[error("while {doing}")]
pub struct Context<E> {
    doing: &'static str,
    #[source]
    inner: E,
}
