use faultmark::Error;

#[derive(Error, Debug)]
pub enum Load {
    #[error("not found")]
    NotFound,
    Denied {
        user: String,
    },
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Load) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
