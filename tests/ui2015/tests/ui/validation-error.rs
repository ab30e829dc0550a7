#[macro_use]
extern crate faultmark;

mod inner {
    #[derive(Error, Debug)]
    #[source]
    #[error("x")]
    pub struct Misplaced {
        pub code: u8,
    }
}

fn main() {}
