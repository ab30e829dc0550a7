use faultmark::Error;

use std::backtrace::Backtrace;

#[derive(Error, Debug)]
#[error("no backtrace")]
pub struct Captured {
    #[from]
    trace: Backtrace,
    code: u16,
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Captured) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
