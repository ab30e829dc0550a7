#[derive(faultmark::Error, Debug)]
#[error("traced")]
pub struct Traced {
    backtrace: std::backtrace::Backtrace,
}
