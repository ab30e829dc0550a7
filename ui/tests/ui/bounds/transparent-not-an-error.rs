use faultmark::Error;

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque<T>(#[from] T);

fn main() {
    let opaque = Opaque::from("not an error");
    let _: Box<dyn std::error::Error> = Box::new(opaque);
}
