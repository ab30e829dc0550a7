use faultmark::Error;

#[derive(Error)]
#[error("bits")]
pub union Bits {
    word: u32,
    bytes: [u8; 4],
}

impl std::fmt::Debug for Bits {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Bits")
    }
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Bits) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
