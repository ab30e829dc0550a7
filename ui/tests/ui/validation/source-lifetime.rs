use faultmark::Error;

use std::borrow::Cow;

#[derive(Error, Debug)]
#[error("cannot load")]
pub struct Load<'a> {
    #[source]
    inner: Cow<'a, str>,
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Load<'_>) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
