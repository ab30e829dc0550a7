use faultmark::Error;

#[derive(Error, Debug)]
pub enum Parse {
    #[error()]
    Empty,
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Parse) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
