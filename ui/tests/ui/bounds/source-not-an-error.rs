use faultmark::Error;

#[derive(Error, Debug)]
#[error("wrapped")]
pub struct Wrapped<T> {
    #[source]
    inner: T,
}

// `Wrapped<T>` is an error only when `T` is one; the compiler says so at this use.
fn report(error: &dyn std::error::Error) -> String {
    error.to_string()
}

fn main() {
    let wrapped = Wrapped { inner: 5u8 };
    report(&wrapped);
}
