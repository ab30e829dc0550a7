// Messages written by a function: called with each field by reference, then the formatter; the
// fields add no bound. An enum's function is the default of its variants without a message.
use core::fmt::{self, Formatter};

use faultmark::Error;

fn render<T>(code: &u16, value: &T, f: &mut Formatter) -> fmt::Result {
    let _ = value;
    write!(f, "code {code}")
}

#[derive(Error, Debug)]
#[error(fmt = render::<T>)]
pub struct Coded<T> {
    code: u16,
    value: T,
}

#[derive(Error, Debug)]
#[error(fmt = describe)]
pub enum Request {
    Refused(u16),
    #[error(fmt = crate::quiet)]
    Quiet,
    #[error("timed out after {0} s")]
    Timeout(u64),
}
