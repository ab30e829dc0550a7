//! Holder of the compile-fail tests in `tests/`; it has no code of its own.
