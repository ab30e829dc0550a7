//! Each group of cases is one glob, so a new case needs only its `.rs` file and, once reviewed,
//! its `.stderr` snapshot (`TRYBUILD=overwrite cargo test` writes the snapshots).

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*/*.rs");
}
