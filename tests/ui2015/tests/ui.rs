//! Each case is one `.rs` file under `tests/ui/` with its reviewed `.stderr` snapshot beside it
//! (`TRYBUILD=overwrite cargo test` writes the snapshots).

extern crate trybuild;

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
