//! Every arm of the derive's output for an enum of 1,000 variants.

#![deny(warnings)]

use std::error::Error as _;

include!(concat!(env!("OUT_DIR"), "/many.rs"));

#[test]
fn every_variant_prints_its_message_and_source() {
    let cases = cases();
    assert_eq!(cases.len(), VARIANTS);
    for (error, message, has_source) in &cases {
        assert_eq!(error.to_string(), *message, "{error:?}");
        assert_eq!(error.source().is_some(), *has_source, "{error:?}");
    }
}
