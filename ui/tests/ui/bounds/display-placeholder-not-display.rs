use faultmark::Error;

#[derive(Debug)]
pub struct OnlyDebug;

#[derive(Error, Debug)]
#[error("shown {x}")]
pub struct Shown<T> {
    x: T,
}

fn show<T: std::fmt::Display>(_: &T) {}

fn main() {
    show(&Shown { x: OnlyDebug });
}
