extern crate faultmark;

use faultmark::Error;
use std::path::PathBuf;

// The compiler's own messages for a source that is no error and a field without `Display`, at
// the field's type and at the message, in edition 2015 as in the later ones.

#[derive(Debug)]
pub struct Code(u16);

#[derive(Error, Debug)]
#[error("failed with {code}")]
pub struct Failed {
    code: Code,
    #[source]
    path: PathBuf,
}

fn main() {}
