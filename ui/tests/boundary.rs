//! The boundary: whatever fails inside the derive, a C++ exception of any kind in the core, a
//! panic in the bridge, an answer the core could not make at all or one the bridge cannot read,
//! ends as one compile error at the derive ("internal error in derive(Error): ..."), and the
//! compiler goes on. The failures are injected through the test-only variable that the core and
//! the bridge read, one kind per case; each case is its own run, since the variable reaches the
//! compiler through the environment.

#[test]
fn every_failure_inside_the_derive_becomes_one_compile_error() {
    // "no_owner": memory runs out, and again for the report of it. "answer_*": the core's answer
    // broken in one record, in each way that the bridge checks.
    for kind in [
        "bad_alloc",
        "internal",
        "exception",
        "unknown",
        "panic",
        "no_owner",
        "answer_kind",
        "answer_punct",
        "answer_close",
        "answer_link",
        "answer_delimiter",
        "answer_unclosed",
        "answer_origin",
        "answer_literal",
        "answer_integer",
    ] {
        std::env::set_var("FAULTMARK_INJECT_FAILURE", kind);
        let t = trybuild::TestCases::new();
        t.compile_fail(format!("tests/boundary/{kind}.rs"));
        drop(t);
    }
    std::env::remove_var("FAULTMARK_INJECT_FAILURE");
}
