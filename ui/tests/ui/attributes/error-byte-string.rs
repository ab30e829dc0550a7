use faultmark::Error;

#[derive(Error, Debug)]
#[error(b"bad input")]
pub struct Bytes;

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Bytes) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
