#![doc = include_str!("lib.md")]
// Without the `std` feature the crate is `no_std` and what generated code names comes from core.
// `no_std` always, with std brought in by the feature, so that nothing reaches std unawares.
#![no_std]

#[cfg(feature = "std")]
extern crate std;

pub use faultmark_derive::Error;

/// Support items named by the generated code; not a public interface.
///
/// What only std has stands under `#[cfg(feature = "std")]`, so that generated code naming it
/// (a `From` impl capturing a backtrace) fails in a build without the feature with rustc's own
/// note that the item "is gated behind the `std` feature", at the field that needs it.
#[doc(hidden)]
pub mod __private {
    /// The error trait, as the generated code names it: `faultmark::__private::Error` resolves
    /// in every edition and needs no `std` in the deriving crate. Without `std` it is core's
    /// trait (Rust 1.81 and newer), which std's is since 1.81, so a crate built against either
    /// implements the same trait whichever way the feature is unified.
    #[cfg(not(feature = "std"))]
    pub use core::error::Error;
    #[cfg(feature = "std")]
    pub use std::error::Error;

    /// What a `From` impl captures into a backtrace field.
    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;

    use core::fmt::Display;
    #[cfg(feature = "std")]
    use std::path::{self, Path, PathBuf};

    mod sealed {
        pub trait DynError {}
        pub trait Display {}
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

    #[cfg(feature = "std")]
    impl sealed::Display for Path {}
    #[cfg(feature = "std")]
    impl<'a> AsDisplay<'a> for Path {
        type Target = path::Display<'a>;

        #[inline]
        fn as_display(&'a self) -> path::Display<'a> {
            self.display()
        }
    }

    #[cfg(feature = "std")]
    impl sealed::Display for PathBuf {}
    #[cfg(feature = "std")]
    impl<'a> AsDisplay<'a> for PathBuf {
        type Target = path::Display<'a>;

        #[inline]
        fn as_display(&'a self) -> path::Display<'a> {
            self.display()
        }
    }

    /// Holds the type check the derive makes of a `#[backtrace]` field that `provide` would offer
    /// as it is: implemented for the type, so that its body is type-checked on every compiler, and
    /// a field that could not be offered is an error everywhere, not only in builds where some
    /// crate turns `provide` on. Never called. Hidden itself, so that the documentation of the
    /// user's type does not list the impl.
    #[doc(hidden)]
    pub trait BacktraceCheck {
        fn backtrace_check(&self);
    }

    // `source.faultmark_provide(request)` forwards a `provide` request to a source field, and
    // `(&field).faultmark_offer(request)` offers a field of a type named `Backtrace` when it is
    // the standard one: `FaultmarkProvide`, `OfferBacktrace` and `OfferNoBacktrace`, made by the
    // derive crate where it generates `provide` (only where the compiler allows
    // `error_generic_member_access`), so that the two always agree. They name the request type
    // of the library the crate is built with.
    #[cfg(feature = "std")]
    faultmark_derive::__provide_support!(std);
    #[cfg(not(feature = "std"))]
    faultmark_derive::__provide_support!(core);
}
