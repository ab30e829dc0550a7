use faultmark::Error;

// A packed struct's message copies the fields it names; a field that is not `Copy` cannot be.
#[derive(Error)]
#[repr(packed)]
#[error("cannot read {path}")]
pub struct Packed {
    path: String,
}

impl std::fmt::Debug for Packed {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Packed")
    }
}

fn main() {}
