//! `#[repr(packed)]` error types: their fields may be unaligned, so the generated code takes no
//! reference to one. A message that names no field, or only `Copy` fields, compiles and prints
//! what a hand-written impl copying the fields prints.

#![deny(warnings)]
// The plain `#[repr(packed)]` is the case under test.
#![allow(clippy::repr_packed_without_abi)]

use std::fmt;

use faultmark::Error;

#[derive(Error, Debug)]
#[repr(packed)]
#[error("packed without fields in its message")]
pub struct NoFieldNamed {
    a: u8,
    b: u64,
}

#[derive(Error, Debug)]
#[repr(C, packed)]
#[error("code {code:#x} at {offset} ({:?}, {})", .offset, .code + 1)]
pub struct Named {
    code: u32,
    offset: u64,
}

#[derive(Error, Debug)]
#[repr(packed(2))]
#[error("{0} {1:?} {1:>4}")]
pub struct Tuple(u8, u64);

// A field the message does not name need not be `Copy`.
#[derive(Error)]
#[repr(packed)]
#[error("code {code}")]
pub struct WithOtherFields {
    code: u16,
    name: String,
}

impl fmt::Debug for WithOtherFields {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("WithOtherFields")
    }
}

#[derive(Error, Debug, Clone, Copy)]
#[repr(packed)]
#[error("value {0}")]
pub struct Generic<T: Copy>(T);

// A width and a precision taken by name are fields the message names too.
#[derive(Error, Debug)]
#[repr(packed)]
#[error("[{value:>width$.prec$}]")]
pub struct Widths {
    value: f64,
    width: usize,
    prec: usize,
}

#[test]
fn packed_messages() {
    assert_eq!(
        NoFieldNamed { a: 1, b: 2 }.to_string(),
        "packed without fields in its message"
    );
    let named = Named {
        code: 255,
        offset: 7,
    };
    assert_eq!(named.to_string(), "code 0xff at 7 (7, 256)");
    assert_eq!(Tuple(1, 2).to_string(), "1 2    2");
    let other = WithOtherFields {
        code: 3,
        name: "n".to_owned(),
    };
    assert_eq!(other.to_string(), "code 3");
    assert_eq!({ other.name }, "n");
    assert_eq!(Generic(1.5).to_string(), "value 1.5");
    let widths = Widths {
        value: 1.25,
        width: 6,
        prec: 1,
    };
    assert_eq!(widths.to_string(), "[   1.2]");
    let _ = NoFieldNamed { a: 1, b: 2 }.a + NoFieldNamed { a: 1, b: 2 }.b as u8;
}
