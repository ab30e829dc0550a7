use faultmark::Error;

// A mistake in an argument written with the shorthand is reported on the user's tokens, as in a
// hand-written impl.
#[derive(Error, Debug)]
#[error("{}", .names.len)]
pub struct Names {
    names: Vec<String>,
}

fn main() {}
