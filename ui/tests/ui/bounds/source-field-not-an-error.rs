use faultmark::Error;
use std::path::PathBuf;

// A source that is no error, in each of the ways a field becomes one, is reported as for a
// hand-written impl: the field's type and the trait it lacks, at the field's type.

#[derive(Error, Debug)]
#[error("marked")]
pub struct Marked {
    #[source]
    path: PathBuf,
}

#[derive(Error, Debug)]
#[error("converted")]
pub struct Converted(#[from] std::path::PathBuf);

#[derive(Error, Debug)]
#[error("optional")]
pub struct Optional {
    #[source]
    path: Option<PathBuf>,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Forwarded(PathBuf);

#[derive(Error, Debug)]
pub enum Variants {
    #[error("marked")]
    Marked(#[source] PathBuf),
    #[error(transparent)]
    Forwarded { inner: PathBuf },
}

fn main() {}
