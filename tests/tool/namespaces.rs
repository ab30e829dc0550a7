// Derives live in the macro namespace, types and traits in the type namespace, and one `use`
// imports a name in each namespace where its path has one. Another crate's `Error` imported
// beside faultmark's is a type or a trait (two derives of one name in one scope do not
// compile), so the derive is faultmark's wherever an import of it is in scope.
use faultmark::Error;
use serde::de::Error;

#[derive(Error, Debug)]
#[error("beside a trait of the same name")]
pub struct Beside;

fn body() {
    // An import in an inner scope wins only if it is a derive macro: expanded, with a note.
    use anyhow::Error;

    #[derive(Debug, Error)]
    #[error("under an inner import")]
    struct Inner;
}

mod after {
    // Whichever import comes first.
    use anyhow::Error;
    use faultmark::Error;

    #[derive(Error, Debug)]
    #[error("beside a type of the same name")]
    pub struct After;
}

mod renamed {
    use faultmark::Error as Derive;
    use serde::{de::Error as Derive, ser};

    #[derive(Derive, Debug)]
    #[error("renamed, beside a renamed trait")]
    pub struct Renamed;
}

mod globbed {
    // A glob brings the derive past an import of a type of the same name, unless that import is
    // a derive macro itself: expanded, with a note.
    use anyhow::Error;
    use faultmark::*;

    #[derive(Error, Debug)]
    #[error("through a glob")]
    pub struct Globbed;
}

mod standard {
    // The standard library has no derive of that name, written from the root or not: no note.
    use ::std::error::Error;
    use faultmark::*;

    #[derive(Error, Debug)]
    #[error("beside the standard library's trait")]
    pub struct Standard;
}

mod theirs {
    // Nothing in scope can bring faultmark's derive: another crate's, noted and left out.
    use derives_elsewhere::Error;

    #[derive(Error, Debug)]
    #[error("another crate's derive")]
    struct Theirs;
}
