use faultmark::Error;

#[derive(Error, Debug)]
#[error("cannot load")]
pub enum Load {
    #[error(transparent)]
    Io(std::io::Error),
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Load) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
