// Where the file cannot show whose a derive named like faultmark's is, it is left out with a
// warning, and the exit status is 3 (when nothing failed).
mod reexported {
    // A path of this crate (its `prelude`, in another file) may re-export faultmark's derive,
    // or another one.
    use crate::prelude::Error;

    #[derive(Error)]
    #[error("through a re-export")]
    struct Reexported;
}

#[derive(crate::prelude::Error, Debug)]
#[error("by a path of this crate")]
struct ByPath;

mod globbed {
    // If `anyhow::Error` is a type, the derive is whatever the glob brings.
    use super::*;
    use anyhow::Error;

    #[derive(Error)]
    #[error("behind a glob")]
    struct BehindGlob;
}

// The rest of the file is expanded.
#[derive(faultmark::Error, Debug)]
#[error("decided")]
struct Decided;
