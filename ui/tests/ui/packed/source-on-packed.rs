use faultmark::Error;

// `source()` returns a reference to the source field, which a packed struct cannot give: the
// same error as for a hand-written `Some(&self.cause)`, on the source field.
#[derive(Error)]
#[repr(packed)]
#[error("packed")]
pub struct Packed {
    #[source]
    cause: std::io::Error,
}

impl std::fmt::Debug for Packed {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Packed")
    }
}

fn main() {}
