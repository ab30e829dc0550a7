//! A facade over faultmark: its users write `#[derive(facade::Error)]`, and bring the crate into
//! scope as `faultmark` where they derive (`use facade::faultmark;`).

pub use faultmark;
pub use faultmark::Error;

/// The facade's own error, derived as any direct user of faultmark derives.
#[derive(Error, Debug)]
#[error("facade: {0}")]
pub struct FacadeError(pub &'static str);
