use faultmark::Error;

// A field named `source` is the error's source by its name alone. When its type plainly holds
// text, a path or a value, the derive says so at the name and how to keep the name; for any
// other type that is no error, the compiler says what it lacks, at the name.

#[derive(Error, Debug)]
#[error("cannot load the configuration from {source}")]
pub struct LoadError {
    source: String,
}

#[derive(Error, Debug)]
pub enum FetchError {
    #[error("cannot fetch from {source}")]
    Remote { source: std::path::PathBuf, status: u16 },
}

#[derive(Debug)]
pub struct Origin;

#[derive(Error, Debug)]
#[error("cannot read")]
pub struct ReadError {
    source: Origin,
}

fn main() {}
