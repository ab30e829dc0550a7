//! A `From` impl that captures a backtrace needs faultmark's `std` feature, which this crate
//! does not enable: the build fails, at the backtrace field, saying so.

#![no_std]

extern crate std;

use std::backtrace::Backtrace;

#[derive(faultmark::Error, Debug)]
#[error("bus fault")]
pub struct Traced {
    #[from]
    source: core::fmt::Error,
    backtrace: Backtrace,
}
