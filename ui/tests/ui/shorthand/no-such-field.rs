use faultmark::Error;

#[derive(Error, Debug)]
#[error("config of {} bytes", .size)]
pub struct Config {
    len: usize,
    path: String,
}

#[derive(Error, Debug)]
#[error("code {}", .1)]
pub struct Code(u16);

#[derive(Error, Debug)]
#[error("nothing {}", .0)]
pub struct Nothing;

// The enum's message is read against each variant's own fields.
#[derive(Error, Debug)]
#[error("at {}", .offset + 1)]
pub enum Parse {
    Syntax { offset: usize },
    Eof { line: usize },
}

fn main() {}
