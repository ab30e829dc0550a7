//! Holder of the deep-input test in `tests/`; it has no code of its own.
