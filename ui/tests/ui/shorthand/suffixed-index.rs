use faultmark::Error;

#[derive(Error, Debug)]
#[error("code {}", .0u8)]
pub struct Code(u8);

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Code) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
