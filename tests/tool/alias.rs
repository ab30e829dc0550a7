// Which derives are faultmark's is resolved as the compiler resolves them, from the `use`
// declarations of each scope.
use faultmark::Error as DeriveError;
use faultmark::{self as fm, Error as Grouped};
use another_crate::Error as OtherError;
extern crate faultmark as fx;

#[derive(DeriveError, Debug)]
#[error("renamed")]
pub struct Renamed;

#[derive(Debug, Grouped)]
#[error("grouped")]
struct InGroup;

#[derive(fm::Error)]
#[error("through an alias of the crate")]
struct CrateAlias;

#[derive(fx::Error)]
#[error("through an extern crate alias")]
struct ExternAlias;

#[derive(::faultmark::Error)]
#[error("absolute path")]
struct Absolute;

// Not faultmark's: noted, not expanded.
#[derive(OtherError)]
#[error("another crate's derive")]
struct Other;

#[derive(another_crate::Error)]
#[error("written out")]
struct OtherPath;

fn body() {
    // A block sees its own imports first, then its module's: this one wins over the module's
    // import of faultmark's derive only if it is a derive macro itself (expanded, with a note).
    use another_crate::Error as DeriveError;

    #[derive(DeriveError)]
    #[error("shadowed in a block")]
    struct Shadowed;

    #[derive(Grouped)]
    #[error("from the module, in a block")]
    struct Outer;
}

mod nested {
    // A module sees nothing of its parent's imports: `DeriveError` is unknown here.
    use another_crate::Error;

    #[derive(Error)]
    #[error("imported from elsewhere")]
    struct Elsewhere;

    #[derive(DeriveError)]
    #[error("not imported in this module")]
    struct NotImported;

    mod globbed {
        use faultmark::*;
        use std::error::Error;

        // The trait import leaves the derive's name to the glob.
        #[derive(Error, Debug)]
        #[error("through a glob")]
        struct Globbed;
    }

    mod bare {
        // Nothing imports `Error`: taken to be faultmark's.
        #[derive(Error)]
        #[error("bare")]
        struct Bare;
    }
}
