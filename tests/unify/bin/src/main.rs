//! Turns on `unstable-provide` for the whole build, and asks the library's errors for their
//! backtraces.

#![feature(error_generic_member_access)]

use std::backtrace::Backtrace;
use std::error::request_ref;

use faultmark_unify_lib::{Root, Transparent};

fn main() {
    let error = Transparent(Root {
        backtrace: Backtrace::force_capture(),
    });
    let found = request_ref::<Backtrace>(&error).is_some();
    println!("a backtrace through the transparent wrapper: {found}");
}
