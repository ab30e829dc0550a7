use faultmark::Error;

#[derive(Error, Debug)]
#[error(message)]
pub struct Unquoted;

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Unquoted) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
