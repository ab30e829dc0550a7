//! Holder of the many-variant test in `tests/`; it has no code of its own.
