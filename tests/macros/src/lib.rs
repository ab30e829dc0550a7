//! Macros that declare error types, for the tests of the crate that uses them: in each, some of
//! the derive's input comes from the macro (the derive, the fields) and some from its caller (the
//! message, the attributes, the fields).

#![deny(warnings)]

/// A struct whose field comes from this macro and whose message comes from the caller.
#[macro_export]
macro_rules! path_error {
    ($name:ident, $msg:tt) => {
        #[derive(::faultmark::Error, Debug)]
        #[error($msg)]
        pub struct $name {
            pub path: String,
        }
    };
}

/// A tuple struct whose field comes from this macro and whose message comes from the caller.
#[macro_export]
macro_rules! code_error {
    ($name:ident, $msg:tt) => {
        #[derive(::faultmark::Error, Debug)]
        #[error($msg)]
        pub struct $name(pub u16);
    };
}

/// The derive from this macro, the whole item (attributes and fields) from the caller.
#[macro_export]
macro_rules! error_type {
    ($($item:tt)*) => {
        #[derive(::faultmark::Error, Debug)]
        $($item)*
    };
}

/// An enum whose variants and attributes come from this macro, each carrying a caller's type.
#[macro_export]
macro_rules! wrapping_enum {
    ($name:ident, $inner:ty) => {
        #[derive(::faultmark::Error, Debug)]
        pub enum $name {
            #[error(transparent)]
            Inner(#[from] $inner),
            #[error("caused: {cause}")]
            Caused {
                #[source]
                cause: $inner,
            },
        }
    };
}
