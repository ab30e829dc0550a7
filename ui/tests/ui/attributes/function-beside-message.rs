// `fmt = ...` is one more form of the display attribute: one per item, whichever form comes
// first, and never beside `transparent` (on the type itself, or on a variant).
use faultmark::Error;

fn render(f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("rendered")
}

#[derive(Error, Debug)]
#[error("message")]
#[error(fmt = render)]
pub struct MessageThenFunction;

#[derive(Error, Debug)]
#[error(fmt = render)]
#[error("message")]
pub struct FunctionThenMessage;

#[derive(Error, Debug)]
#[error(fmt = render)]
#[error(fmt = render)]
pub struct FunctionTwice;

#[derive(Error, Debug)]
#[error(transparent)]
#[error(fmt = render)]
pub struct TransparentAndFunction(std::io::Error);

#[derive(Error, Debug)]
pub enum VariantTransparentAndFunction {
    #[error(fmt = render)]
    #[error(transparent)]
    Io(std::io::Error),
}

// The failed derives still give the types their Error and Display impls.
fn _as_error(e: &FunctionTwice) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
