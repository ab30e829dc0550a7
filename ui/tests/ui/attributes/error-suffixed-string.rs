use faultmark::Error;

#[derive(Error, Debug)]
#[error("message"suffix)]
pub struct Suffixed;

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Suffixed) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
