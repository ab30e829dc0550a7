//! Helpers shared by the behaviour tests.

#![allow(dead_code)]

use std::error::Error;
use std::sync::Once;

/// Turns on backtrace capture for this test binary. `Backtrace::capture` reads the environment
/// once and remembers the answer, so every test that captures calls this before anything else.
pub fn enable_backtraces() {
    static ENABLE: Once = Once::new();
    ENABLE.call_once(|| std::env::set_var("RUST_LIB_BACKTRACE", "1"));
}

/// The messages of an error and of every source below it, outermost first.
pub fn chain(error: &(dyn Error + 'static)) -> Vec<String> {
    let mut messages = Vec::new();
    let mut next = Some(error);
    while let Some(current) = next {
        messages.push(current.to_string());
        next = current.source();
    }
    messages
}

/// Whether `source` is the very object `expected`, not merely an equal one.
pub fn is_same<T: Error + 'static>(source: Option<&(dyn Error + 'static)>, expected: &T) -> bool {
    source
        .and_then(|s| s.downcast_ref::<T>())
        .is_some_and(|s| std::ptr::eq(s, expected))
}

/// An error with no source of its own, shown as "leaf": the end of the chains the tests build.
#[derive(Debug)]
pub struct Leaf;

impl std::fmt::Display for Leaf {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("leaf")
    }
}

impl Error for Leaf {}
