// A function whose signature does not take the fields and the formatter gets the compiler's own
// error, on the path; so does one that needs a bound the type does not state.
use std::fmt::{self, Display, Formatter};

use faultmark::Error;

fn two(code: &u16, name: &str, f: &mut Formatter) -> fmt::Result {
    write!(f, "{name} {code}")
}

fn shown<T: Display>(value: &T, f: &mut Formatter) -> fmt::Result {
    write!(f, "{value}")
}

fn counted(count: &u8, f: &mut Formatter) -> usize {
    let _ = f;
    usize::from(*count)
}

#[derive(Error, Debug)]
#[error(fmt = two)]
pub struct TooFew {
    code: u16,
}

#[derive(Error, Debug)]
#[error(fmt = two)]
pub struct WrongType(u16, u32);

#[derive(Error, Debug)]
#[error(fmt = counted)]
pub struct WrongReturn(u8);

#[derive(Error, Debug)]
#[error(fmt = shown)]
pub struct MissingBound<T>(T);

fn main() {}
