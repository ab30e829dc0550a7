//! Messages whose arguments draw lints, each beside the hand-written impl that draws the same
//! one (so that an expectation never holds only because of the derive), and messages that draw
//! none: the field shorthand of every shape, from a macro's body and from its caller.

#![warn(clippy::pedantic)]
#![warn(
    clippy::shadow_same,
    clippy::shadow_reuse,
    clippy::shadow_unrelated,
    clippy::redundant_locals
)]

/// `len_zero` on a named field's shorthand, a tuple field's and an enum variant's.
pub mod len_zero {
    #![expect(clippy::len_zero)]

    #[derive(faultmark::Error, Debug)]
    #[error("empty: {}", .names.len() == 0)]
    pub struct Names {
        pub names: Vec<String>,
    }

    #[derive(faultmark::Error, Debug)]
    #[error("empty: {}", .0.len() == 0)]
    pub struct Bytes(pub Vec<u8>);

    #[derive(faultmark::Error, Debug)]
    pub enum Input {
        #[error("empty: {}", .lines.len() == 0)]
        Lines { lines: Vec<String> },
    }
}

/// The compiler's own lint (and clippy's twin of it), on a comparison a `u8` always passes.
pub mod unused_comparisons {
    #![expect(unused_comparisons, clippy::absurd_extreme_comparisons)]

    #[derive(faultmark::Error, Debug)]
    #[error("valid: {}", *.code >= 0)]
    pub struct Code {
        pub code: u8,
    }
}

/// The field from a macro's body, the message from its caller: the caller's tokens are linted,
/// as the caller's tokens of a hand-written impl in a macro are.
pub mod from_the_caller {
    #![expect(clippy::len_zero)]

    macro_rules! path_error {
        ($name:ident, $($msg:tt)*) => {
            #[derive(faultmark::Error, Debug)]
            #[error($($msg)*)]
            pub struct $name {
                pub path: Vec<u8>,
            }
        };
    }

    path_error!(Empty, "empty: {}", .path.len() == 0);
}

/// The hand-written counterparts: each draws the lint its module expects.
pub mod hand_written {
    use std::fmt;

    pub struct Names {
        pub names: Vec<String>,
    }

    impl fmt::Display for Names {
        #[expect(clippy::len_zero)]
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            let Self { names } = self;
            write!(f, "empty: {}", names.len() == 0)
        }
    }

    pub struct Code {
        pub code: u8,
    }

    impl fmt::Display for Code {
        #[expect(unused_comparisons, clippy::absurd_extreme_comparisons)]
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            let Self { code } = self;
            write!(f, "valid: {}", *code >= 0)
        }
    }
}

/// No lint at all: shorthands of every shape, in nested groups, in a macro's body with fields
/// from the caller, mixed with placeholders, next to a local the user names, and in a macro
/// invocation that never uses the value.
pub mod quiet {
    #[derive(faultmark::Error, Debug)]
    #[error("{} {} {:?} {count}", .name.as_str(), .count + 1, (.name.len(), [.count]))]
    pub struct Named {
        pub name: String,
        pub count: u32,
    }

    #[derive(faultmark::Error, Debug)]
    #[error("{} {} {}", .0, .1 .0, .1.1)]
    pub struct Tuple(pub u8, pub (u8, u8));

    #[derive(faultmark::Error, Debug)]
    #[error("{} {}", .code, stringify!(.code))]
    pub enum Coded {
        A { code: u16 },
        B { code: u8 },
    }

    macro_rules! field_from_the_caller {
        ($name:ident, $field:ident) => {
            #[derive(faultmark::Error, Debug)]
            #[error("{} of {}", .$field.len(), .$field.capacity())]
            pub struct $name {
                pub $field: Vec<u8>,
            }
        };
    }

    field_from_the_caller!(Items, items);
}
