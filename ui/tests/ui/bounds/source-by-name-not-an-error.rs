use faultmark::Error;

// A field named `source` is the error's source by its name alone; when it is no error, the
// message says what it lacks, at the name.

#[derive(Error, Debug)]
#[error("cannot load the configuration from {source}")]
pub struct LoadError {
    source: String,
}

#[derive(Error, Debug)]
pub enum FetchError {
    #[error("cannot fetch from {source}")]
    Remote { source: String, status: u16 },
}

fn main() {}
