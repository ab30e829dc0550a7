use faultmark::Error;

#[derive(Debug)]
pub struct OnlyDebug;

// The field comes from the macro, the message from its caller: the placeholder finds the field,
// and the field's type is reported where the caller wrote the placeholder.
macro_rules! detail_error {
    ($name:ident, $msg:tt) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name {
            detail: OnlyDebug,
        }
    };
}

detail_error!(Detailed, "detail: {detail:x}");

fn main() {}
