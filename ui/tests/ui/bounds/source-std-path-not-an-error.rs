use faultmark::Error;

// A source written as a path into the standard library, taken as it is from `::std` or through
// the wrapper that looks through a pointer to an error object from `std` (a name a user's module
// may have), is reported as for a hand-written impl when it is no error, at the field's type.

#[derive(Error, Debug)]
#[error("marked")]
pub struct Marked {
    #[source]
    text: std::string::String,
}

#[derive(Error, Debug)]
#[error("optional")]
pub struct Optional {
    #[source]
    text: Option<::std::string::String>,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Forwarded(std::string::String);

#[derive(Error, Debug)]
pub enum Variants {
    #[error("converted")]
    Converted(#[from] std::string::String),
    #[error("optional")]
    Optional {
        #[source]
        text: Option<std::string::String>,
    },
    #[error(transparent)]
    Forwarded { inner: ::std::string::String },
}

fn main() {}
