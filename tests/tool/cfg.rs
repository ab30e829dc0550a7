// Variants under `#[cfg]` keep their cfg on everything generated for them; conversions from one
// type under exclusive cfgs are no conflict, under the same cfgs they are.
use std::io;

#[derive(faultmark::Error, Debug)]
pub enum Error {
    #[cfg(unix)]
    #[error("unix: {0}")]
    Unix(#[from] io::Error),
    #[cfg(not(unix))]
    #[error("elsewhere: {0}")]
    Elsewhere(#[from] io::Error),
    #[error("always")]
    Always,
}

#[derive(faultmark::Error, Debug)]
pub enum Both {
    #[cfg(feature = "a")]
    #[error("a")]
    A(#[from] io::Error),
    #[cfg(feature = "a")]
    #[error("b")]
    B(#[from] io::Error),
}
