use faultmark::Error;

#[derive(Error, Debug)]
#[error("cannot load {path}")]
pub struct Load {
    path: String,
    #[source]
    cause: std::io::Error,
}

fn main() {}
