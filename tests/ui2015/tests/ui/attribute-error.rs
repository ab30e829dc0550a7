#[macro_use]
extern crate faultmark;

#[derive(Error, Debug)]
#[error]
pub struct Bare;

fn main() {}
