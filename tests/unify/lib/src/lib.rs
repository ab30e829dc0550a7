//! Error types whose backtraces a binary of the same workspace asks for. This library never
//! turns on `unstable-provide` and builds on stable; with the feature unified in, each type must
//! build as it is, warning-free under strict lints. Each is a shape whose generated `provide`
//! once failed to compile, or compiled to something the stable build does not mean.

#![deny(
    warnings,
    missing_docs,
    unused_qualifications,
    rust_2018_idioms,
    single_use_lifetimes
)]
#![deny(unreachable_pub, unused_results, clippy::pedantic)]

use std::backtrace::Backtrace;
use std::io;
use std::sync::Arc;

use faultmark::Error;

/// Another crate's backtrace type, say, under the standard one's name.
pub mod other {
    /// Not the standard `Backtrace`.
    #[derive(Debug, Default)]
    pub struct Backtrace;
}

/// Holds the backtrace the others hand on.
#[derive(Error, Debug)]
#[error("root")]
pub struct Root {
    /// Taken for its type.
    pub backtrace: Backtrace,
}

/// `#[backtrace]` on a transparent field: the request goes to the field.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Transparent(#[backtrace] pub Root);

/// The same in a generic struct, built by `From`.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque<E>(#[from] pub E);

/// Transparent variants, with and without the attribute.
#[derive(Error, Debug)]
pub enum Wrapped {
    /// Marked.
    #[error(transparent)]
    Marked(#[backtrace] Root),
    /// Not marked.
    #[error(transparent)]
    Plain(Root),
    /// Boxed.
    #[error(transparent)]
    Boxed(Box<dyn std::error::Error + Send + Sync>),
}

/// A field of another `Backtrace` type, taken for its type's name: an ordinary field.
#[derive(Error, Debug)]
#[error("other backtrace")]
pub struct OtherBacktrace {
    /// Not offered.
    pub backtrace: other::Backtrace,
}

/// The same beside a source, and in a variant.
#[derive(Error, Debug)]
pub enum OtherBacktraces {
    /// Beside a source, which is still asked.
    #[error("beside")]
    Beside {
        /// Asked.
        #[source]
        inner: Root,
        /// Not offered.
        backtrace: other::Backtrace,
    },
    /// Alone.
    #[error("alone")]
    Alone(other::Backtrace),
}

/// A packed struct's field cannot be borrowed, so a field taken for its type stays an ordinary
/// field.
#[derive(Error)]
#[repr(C, packed)]
#[error("packed")]
pub struct Packed {
    /// Not offered.
    pub backtrace: Backtrace,
}

impl std::fmt::Debug for Packed {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.write_str("Packed")
    }
}

/// Marked fields that deref to a backtrace, and one that is also the source.
#[derive(Error, Debug)]
pub enum Marked<'a> {
    /// Boxed.
    #[error("boxed")]
    Boxed(#[backtrace] Box<Backtrace>),
    /// Shared, optional.
    #[error("shared")]
    Shared {
        /// Offered when present.
        #[backtrace]
        trace: Option<Arc<Backtrace>>,
    },
    /// Borrowed.
    #[error("borrowed")]
    Borrowed(#[backtrace] &'a Backtrace),
    /// The source is asked.
    #[error("source")]
    Source(
        #[source]
        #[backtrace]
        Root,
    ),
}

/// Generic, with a marked backtrace beside the source.
#[derive(Error, Debug)]
#[error("generic")]
pub struct Generic<E, const N: usize> {
    /// Asked first.
    #[source]
    pub inner: E,
    /// Offered when the source has none.
    #[backtrace]
    pub trace: Option<Backtrace>,
    /// An ordinary field.
    pub codes: [u8; N],
}

macro_rules! written_by_a_macro {
    ($name:ident, $($field:tt)*) => {
        /// Written by a macro.
        #[derive(Error, Debug)]
        #[error("from a macro")]
        pub struct $name {
            /// The macro's caller's field.
            #[backtrace]
            $($field)*
        }
    };
}

written_by_a_macro!(FromMacro, pub trace: Backtrace);

/// An io error beside a backtrace, converted by `From`.
#[derive(Error, Debug)]
#[error("io")]
pub struct Io {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

impl Io {
    /// The backtrace `From` captured.
    pub fn backtrace(&self) -> &Backtrace {
        &self.backtrace
    }
}
