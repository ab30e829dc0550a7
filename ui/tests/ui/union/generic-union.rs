use faultmark::Error;

#[derive(Error)]
pub union Bits<T: Copy>
where
    T: Send,
{
    value: T,
    word: u32,
}

impl<T: Copy + Send> std::fmt::Debug for Bits<T> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Bits")
    }
}

// The failed derive still gives the type its Error and Display impls.
fn _as_error(e: &Bits<u8>) -> String {
    let _: &dyn std::error::Error = e;
    format!("{}", e)
}

fn main() {}
