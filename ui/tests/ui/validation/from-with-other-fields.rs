use faultmark::Error;

#[derive(Error, Debug)]
#[error("cannot load")]
pub struct Load {
    #[from]
    source: std::io::Error,
    code: u16,
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Load) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
