use faultmark::Error;

// Each of these displays the error inside its own Display, which would recurse until the stack
// overflows; Debug of `self` is fine.
#[derive(Error, Debug)]
#[error("outer: {self}")]
pub struct Placeholder;

#[derive(Error, Debug)]
#[error("outer: {}", self)]
pub struct NextArgument;

#[derive(Error, Debug)]
#[error("outer: {0}", &self)]
pub struct Positional {
    code: u8,
}

#[derive(Error, Debug)]
pub enum Named {
    #[error("outer: {inner}", inner = self)]
    Variant,
}

#[derive(Error, Debug)]
#[error("outer: {self:?} {:?}", self)]
pub struct Debugged;

fn main() {}
