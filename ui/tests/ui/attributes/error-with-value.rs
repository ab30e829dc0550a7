use faultmark::Error;

#[derive(Error, Debug)]
#[error = "bad input"]
pub struct Assigned;

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Assigned) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
