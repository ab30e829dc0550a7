//! `#[derive(Error)]` for your error types: `std::error::Error`, `Display` and `From` impls
//! written from a few attributes.
//!
//! ```
//! use std::io;
//! use std::path::PathBuf;
//!
//! #[derive(faultmark::Error, Debug)]
//! pub enum ConfigError {
//!     // Display: "cannot read /etc/app.toml"; source(): the io::Error.
//!     #[error("cannot read {path}")]
//!     Read { path: PathBuf, #[source] cause: io::Error },
//!
//!     // `?` on an io::Error in a function returning ConfigError builds this variant.
//!     #[error("i/o failure")]
//!     Io(#[from] io::Error),
//!
//!     // Tuple fields by position; in the arguments `.1` is shorthand for the field.
//!     #[error("line {0}: expected {}, found {2:?}", .1)]
//!     Syntax(usize, String, &'static str),
//!
//!     // Message and source both come from the wrapped error.
//!     #[error(transparent)]
//!     Other(Box<dyn std::error::Error + Send + Sync>),
//! }
//!
//! fn flush(out: &mut dyn io::Write) -> Result<(), ConfigError> {
//!     out.flush()?; // ConfigError::Io
//!     Ok(())
//! }
//!
//! use std::error::Error as _;
//! let cause = io::Error::new(io::ErrorKind::NotFound, "no such file");
//! let read = ConfigError::Read { path: "/etc/app.toml".into(), cause };
//! assert_eq!(read.to_string(), "cannot read /etc/app.toml");
//! assert_eq!(read.source().unwrap().to_string(), "no such file");
//!
//! let syntax = ConfigError::Syntax(3, "`=`".to_owned(), "end of line");
//! assert_eq!(syntax.to_string(), "line 3: expected `=`, found \"end of line\"");
//!
//! let other = ConfigError::Other("disk full".into());
//! assert_eq!(other.to_string(), "disk full");
//! # let _ = flush;
//! ```
//!
//! # Attributes
//!
//! - `#[error("...", args)]` on a struct or on each variant gives the message. The format string
//!   may name fields (`{path}`, `{0}`, `{0:?}`), and the arguments may use the shorthand `.path`
//!   and `.0` for fields. A path field (`Path`, `PathBuf`) is shown through its `display()`.
//!   An `#[error(...)]` on the enum itself serves every variant that has neither a message nor
//!   `#[error(transparent)]` of its own. The message of a `#[repr(packed)]` struct copies the
//!   fields it names, which must then be `Copy`.
//! - `#[error(transparent)]` forwards both the message and the source to the one field.
//! - `#[source]` marks the field that caused the error; a field named `source` counts too. It may
//!   be an `Option` of an error.
//! - `#[from]` marks a source field from whose type the error is built by a generated `From`
//!   impl; the struct or variant may hold nothing else but a backtrace.
//! - `#[backtrace]` marks a field holding a backtrace; a field of a type named `Backtrace` counts
//!   too. Providing it needs the compiler's `error_generic_member_access` feature.
//!
//! On a generic type the bounds that the generated bodies need (`T: Display` for a `{0}` of type
//! `T`, `T: Error + 'static` for a source) are added to the impls, for fields whose type is a
//! type parameter or names one among its generic arguments (`T`, `Vec<T>`); behind a reference
//! (`&'a T`) write the bound on the type yourself. A misplaced or malformed
//! attribute is a compile error on the offending tokens, and the type still gets placeholder
//! `Error` and `Display` impls so that the rest of the crate type-checks.
//!
//! The generated code reaches this crate as `faultmark::__private`, so depend on it under its
//! own name.

#![cfg_attr(faultmark_provide, feature(error_generic_member_access))]

pub use faultmark_derive::Error;

/// Support traits called by the generated code; not a public interface.
#[doc(hidden)]
pub mod __private {
    use std::error::Error;
    use std::fmt::Display;
    use std::path::{self, Path, PathBuf};

    mod sealed {
        pub trait DynError {}
        pub trait Display {}
        #[cfg(faultmark_provide)]
        pub trait Provide {}
    }

    /// `field.as_dyn_error()` views any error field as a trait object. Implemented for every sized
    /// error type and for the `dyn Error` objects themselves, so that a `Box<dyn Error + Send +
    /// Sync>` field reaches its inner object through auto-deref (the box itself is no `Error`).
    pub trait AsDynError<'a>: sealed::DynError {
        fn as_dyn_error(&self) -> &(dyn Error + 'a);
    }

    impl<T: Error> sealed::DynError for T {}
    impl<'a, T: Error + 'a> AsDynError<'a> for T {
        #[inline]
        fn as_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    macro_rules! dyn_error_objects {
        ($($object:ty),*) => {$(
            impl<'a> sealed::DynError for $object {}
            impl<'a> AsDynError<'a> for $object {
                #[inline]
                fn as_dyn_error(&self) -> &(dyn Error + 'a) {
                    self
                }
            }
        )*};
    }

    dyn_error_objects!(
        dyn Error + 'a,
        dyn Error + Send + 'a,
        dyn Error + Send + Sync + 'a,
        dyn Error + Sync + 'a
    );

    /// `field.as_display()` gives something that formats with `Display`: the value itself for any
    /// `Display` type, and `Path::display()` for paths, which have no `Display` of their own.
    ///
    /// The generated code calls it on a reference to the field (`binding: &FieldType`). Method
    /// lookup tries `FieldType` as `Self` first, which picks the path impls, and then
    /// `&FieldType`, which picks the impl for references to `Display` types.
    pub trait AsDisplay<'a>: sealed::Display {
        type Target: Display;

        fn as_display(&'a self) -> Self::Target;
    }

    impl<T: Display + ?Sized> sealed::Display for &T {}
    impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
        type Target = &'a T;

        #[inline]
        fn as_display(&'a self) -> &'a T {
            self
        }
    }

    impl sealed::Display for Path {}
    impl<'a> AsDisplay<'a> for Path {
        type Target = path::Display<'a>;

        #[inline]
        fn as_display(&'a self) -> path::Display<'a> {
            self.display()
        }
    }

    impl sealed::Display for PathBuf {}
    impl<'a> AsDisplay<'a> for PathBuf {
        type Target = path::Display<'a>;

        #[inline]
        fn as_display(&'a self) -> path::Display<'a> {
            self.display()
        }
    }

    /// `source.faultmark_provide(request)` forwards a `provide` request to a source field. Only
    /// where the compiler allows `error_generic_member_access`.
    #[cfg(faultmark_provide)]
    pub trait FaultmarkProvide: sealed::Provide {
        fn faultmark_provide<'a>(&'a self, request: &mut std::error::Request<'a>);
    }

    #[cfg(faultmark_provide)]
    impl<E: Error + ?Sized> sealed::Provide for E {}
    #[cfg(faultmark_provide)]
    impl<E: Error + ?Sized> FaultmarkProvide for E {
        #[inline]
        fn faultmark_provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
            Error::provide(self, request);
        }
    }
}
