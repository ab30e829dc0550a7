// The smallest derive: a message and nothing else.
#[derive(faultmark::Error, Debug)]
#[error("plain")]
pub struct Plain;
