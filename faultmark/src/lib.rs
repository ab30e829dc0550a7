#![doc = include_str!("lib.md")]
// Without the `std` feature the crate is `no_std` and what generated code names comes from core.
// `no_std` always, with std brought in by the feature, so that nothing reaches std unawares.
#![no_std]

#[cfg(feature = "std")]
extern crate std;

pub use faultmark_derive::Error;

/// Support items called by the generated code; not a public interface.
///
/// Generated code calls them by path (`faultmark::__private::source(&field)`), never through a
/// method of the user's type or a trait it imports, so that no name of the user's can change
/// what it calls. The choice a field's type needs (a `Box<dyn Error>` is no error itself, a
/// `PathBuf` has no `Display`) is made by method lookup on our own wrappers, which the user
/// cannot add methods to: each level is an inherent method whose bounds select it, the next
/// level is reached through `Deref` when they fail, and the last one hands the field back
/// unchanged. A field's type that fits no level then meets the compiler in the user's own code
/// (the coercion to `&dyn Error`, the `{}` of a format string), and the compiler's message names
/// that type and the trait it lacks, as for a hand-written impl.
///
/// Method lookup tries inherent methods before a trait's at each step, so no method or trait of
/// the user's named like ours (`as_display`, `source`, ...) is ever called. The first level takes
/// its wrapper by value, where lookup starts, so for an error type or a `Display` type, the usual
/// case, nothing can come before it. The later levels are reached after the steps where a trait
/// in scope with a method of exactly their name and a blanket impl would be found first; the names
/// are our own (`faultmark_source`, `faultmark_display`) so that no such trait is plausible.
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

    use core::fmt;
    use core::ops::Deref;
    #[cfg(feature = "std")]
    use std::path::{self, Path};

    /// `source(&field).faultmark_source()` is the field as something that coerces to
    /// `&(dyn Error + 'static)`, or that `Error::source` takes: the field itself when its type
    /// is an error, else the object a pointer such as `Box<dyn Error + Send + Sync>` holds (the
    /// box is no error), else the field unchanged, for the compiler to reject.
    #[inline]
    pub fn source<T: ?Sized>(field: &T) -> Source<'_, T> {
        Source(Objects(Field(field)))
    }

    /// `display(&field).faultmark_display()` is the field as a format argument for `{}`: the
    /// field itself when its type has `Display`, else `Path::display()` for anything that derefs
    /// to a `Path` (which has no `Display` of its own), else the field unchanged, for the
    /// compiler to reject.
    #[inline]
    pub fn display<T: ?Sized>(field: &T) -> Display<'_, T> {
        Display(Paths(Field(field)))
    }

    /// The first level of `source`: an error type.
    pub struct Source<'a, T: ?Sized>(Objects<'a, T>);

    impl<'a, T: Error + ?Sized> Source<'a, T> {
        #[inline]
        pub fn faultmark_source(self) -> &'a T {
            ((self.0).0).0
        }
    }

    impl<'a, T: ?Sized> Deref for Source<'a, T> {
        type Target = Objects<'a, T>;
        #[inline]
        fn deref(&self) -> &Objects<'a, T> {
            &self.0
        }
    }

    /// The second level of `source`: a pointer to an error object.
    pub struct Objects<'a, T: ?Sized>(Field<'a, T>);

    impl<'a, T: Deref + ?Sized> Objects<'a, T>
    where
        T::Target: ErrorObject,
    {
        #[inline]
        pub fn faultmark_source(&self) -> &'a T::Target {
            (self.0).0
        }
    }

    impl<'a, T: ?Sized> Deref for Objects<'a, T> {
        type Target = Field<'a, T>;
        #[inline]
        fn deref(&self) -> &Field<'a, T> {
            &self.0
        }
    }

    /// The error objects a source may point to: `dyn Error` with any of the auto traits a
    /// boxed error carries.
    pub trait ErrorObject {}
    impl ErrorObject for dyn Error + '_ {}
    impl ErrorObject for dyn Error + Send + '_ {}
    impl ErrorObject for dyn Error + Sync + '_ {}
    impl ErrorObject for dyn Error + Send + Sync + '_ {}

    /// The first level of `display`: a type with `Display`.
    pub struct Display<'a, T: ?Sized>(Paths<'a, T>);

    impl<'a, T: fmt::Display + ?Sized> Display<'a, T> {
        #[inline]
        pub fn faultmark_display(self) -> &'a T {
            ((self.0).0).0
        }
    }

    impl<'a, T: ?Sized> Deref for Display<'a, T> {
        type Target = Paths<'a, T>;
        #[inline]
        fn deref(&self) -> &Paths<'a, T> {
            &self.0
        }
    }

    /// The second level of `display`: a path (only where std is there to have paths).
    pub struct Paths<'a, T: ?Sized>(Field<'a, T>);

    #[cfg(feature = "std")]
    impl<'a, T: PathLike + ?Sized> Paths<'a, T> {
        #[inline]
        pub fn faultmark_display(&self) -> path::Display<'a> {
            (self.0).0.faultmark_path().display()
        }
    }

    impl<'a, T: ?Sized> Deref for Paths<'a, T> {
        type Target = Field<'a, T>;
        #[inline]
        fn deref(&self) -> &Field<'a, T> {
            &self.0
        }
    }

    /// `Path` and what derefs to it, however deep: `PathBuf`, `&Path`, `Box<Path>`,
    /// `Cow<Path>`, `Rc<Path>`, `&PathBuf`. (The blanket impl is for sized types, and `Path`
    /// is not one, so the two cannot overlap.)
    #[cfg(feature = "std")]
    pub trait PathLike {
        fn faultmark_path(&self) -> &Path;
    }

    #[cfg(feature = "std")]
    impl PathLike for Path {
        #[inline]
        fn faultmark_path(&self) -> &Path {
            self
        }
    }

    #[cfg(feature = "std")]
    impl<P: Deref> PathLike for P
    where
        P::Target: PathLike,
    {
        #[inline]
        fn faultmark_path(&self) -> &Path {
            (**self).faultmark_path()
        }
    }

    /// The last level of both: the field unchanged, so that the compiler reports a type that
    /// fits neither in the user's code, as it would a hand-written impl.
    pub struct Field<'a, T: ?Sized>(&'a T);

    impl<'a, T: ?Sized> Field<'a, T> {
        #[inline]
        pub fn faultmark_source(&self) -> &'a T {
            self.0
        }

        #[inline]
        pub fn faultmark_display(&self) -> &'a T {
            self.0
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

    // `Request`, which generated `provide` methods name, and `offer(&field).faultmark_offer(request)`,
    // which offers a field of a type named `Backtrace` when it is the standard one: made by the
    // derive crate where it generates `provide` (only where the compiler allows
    // `error_generic_member_access`), so that the two always agree, for the library the crate is
    // built with. Forwarding to a source goes through `source` above and the error trait's own
    // `provide`, by path.
    #[cfg(feature = "std")]
    faultmark_derive::__provide_support!(std);
    #[cfg(not(feature = "std"))]
    faultmark_derive::__provide_support!(core);
}
