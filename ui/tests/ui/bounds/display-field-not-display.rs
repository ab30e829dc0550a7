use faultmark::Error;

#[derive(Debug)]
pub struct Code(u16);

// A field shown with `{}` that has no `Display` is reported as for a hand-written impl, at the
// format string: the field's type, the trait, and the `{:?}` hint.

#[derive(Error, Debug)]
#[error("failed with {code}")]
pub struct Failed {
    code: Code,
}

#[derive(Error, Debug)]
pub enum Request {
    #[error("status {0}")]
    Status(Code),
    #[error("in {path}")]
    Path { path: Option<std::path::PathBuf> },
}

// A reference to a generic type needs the bound written by hand.
#[derive(Error, Debug)]
#[error("cannot store {0}")]
pub struct CannotStore<'a, T>(&'a T);

fn main() {}
