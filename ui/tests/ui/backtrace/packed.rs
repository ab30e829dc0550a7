use std::backtrace::Backtrace;

use faultmark::Error;

// A packed struct's fields cannot be borrowed, so a marked backtrace cannot be offered: the same
// error as for a hand-written `&self.trace`, on every compiler.
#[derive(Error)]
#[repr(packed)]
#[error("packed")]
pub struct Packed {
    #[backtrace]
    trace: Backtrace,
}

// A field taken for its type's name is an ordinary field there, as it is wherever `provide` is
// not generated.
#[derive(Error)]
#[repr(packed)]
#[error("by type")]
pub struct ByType {
    trace: Backtrace,
}

impl std::fmt::Debug for Packed {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Packed")
    }
}

impl std::fmt::Debug for ByType {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("ByType")
    }
}

fn main() {}
