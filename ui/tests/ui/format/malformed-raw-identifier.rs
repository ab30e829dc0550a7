use faultmark::Error;

#[derive(Error, Debug)]
#[error("kind {r#}")]
pub struct Empty {
    kind: u8,
}

#[derive(Error, Debug)]
#[error("kind {r#self}")]
pub struct Keyword {
    kind: u8,
}

fn main() {}
