use faultmark::Error;

#[derive(Error, Debug)]
#[error("{0:?")]
pub struct Unclosed(u8);

fn main() {}
