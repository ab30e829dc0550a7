//! Holder of the backtrace tests in `tests/`; it has no code of its own.
