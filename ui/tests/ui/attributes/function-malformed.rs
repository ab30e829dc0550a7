// The shape of `fmt = path`: an `=`, a path, and nothing after it but one trailing comma (the
// fields are passed by the derive).
use faultmark::Error;

#[derive(Error, Debug)]
#[error(fmt)]
pub struct NoEquals;

#[derive(Error, Debug)]
#[error(fmt = "{0}")]
pub struct NotAPath(u8);

#[derive(Error, Debug)]
#[error(fmt = render, .0)]
pub struct Arguments(u8);

#[derive(Error, Debug)]
#[error(fmt = render(.0))]
pub struct Called(u8);

fn main() {}
