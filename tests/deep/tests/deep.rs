//! The derive's output for an input whose attribute nests 100,000 groups.

include!(concat!(env!("OUT_DIR"), "/deep.rs"));

#[test]
fn deeply_nested_input_expands() {
    let error = Deep { depth: 100_000 };
    assert_eq!(error.to_string(), "deep 100000");
    let _: &dyn std::error::Error = &error;
}
