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

/// A struct whose field the caller names and whose message, written here, names that field by
/// the shorthand.
#[macro_export]
macro_rules! named_by_caller {
    ($name:ident, $field:ident) => {
        #[derive(::faultmark::Error, Debug)]
        #[error("{} has {} bytes", stringify!($field), .$field.len())]
        pub struct $name {
            pub $field: Vec<u8>,
        }
    };
}

/// A message of which this macro writes one shorthand and the caller the others: one field named
/// from two contexts.
#[macro_export]
macro_rules! count_error {
    ($name:ident, $($rest:tt)*) => {
        #[derive(::faultmark::Error, Debug)]
        #[error("{} {}", .count, $($rest)*)]
        pub struct $name {
            pub count: u32,
        }
    };
}
