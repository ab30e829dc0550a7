use faultmark::Error;

#[derive(Error, Debug)]
pub enum Wrapper {
    #[error(transparent)]
    Io(std::io::Error, String),
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Wrapper) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
