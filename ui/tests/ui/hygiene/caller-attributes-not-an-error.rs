use faultmark::Error;

// The macro adds the derive; the caller writes the attributes and the fields. A field that is no
// error is reported at the caller's own field, as without the macro.
macro_rules! error_type {
    ($($item:tt)*) => {
        #[derive(Error, Debug)]
        $($item)*
    };
}

error_type! {
    #[error(transparent)]
    pub struct Opaque(u8);
}

error_type! {
    #[error("marked")]
    pub struct Marked {
        #[source]
        code: u8,
    }
}

fn main() {}
