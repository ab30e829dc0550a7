use faultmark::Error;

#[derive(Error, Debug)]
#[error("first")]
#[error("second")]
pub struct Twice;

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Twice) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
