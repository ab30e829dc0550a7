use faultmark::Error;

#[derive(Error, Debug)]
#[error("code {0}, length {1}")]
pub struct Code(u16);

#[derive(Error, Debug)]
#[error("read {0}")]
pub struct Read {
    path: String,
}

// Positions of the arguments given are fine.
#[derive(Error, Debug)]
#[error("{1} {0}", 1, 2)]
pub struct Given;

fn main() {}
