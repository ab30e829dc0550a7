//! Holder of the edition-2015 compile-fail tests in `tests/`; it has no code of its own.
