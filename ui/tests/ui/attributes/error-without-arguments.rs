use faultmark::Error;

#[derive(Error, Debug)]
#[error]
pub struct Bare;

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Bare) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
