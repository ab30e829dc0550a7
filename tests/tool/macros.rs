// Macro definitions are token patterns and templates, not items: nothing in them is expanded,
// and their `use` lines import nothing.
use faultmark::Error as E;

macro_rules! define {
    ($name:ident, $msg:literal) => {
        use another_crate::Error as E;

        #[derive(E, Debug)]
        #[error($msg)]
        pub struct $name;
    };
}

macro_rules! paren_form (
    ($name:ident) => { #[derive(E)] #[error("x")] struct $name; }
);

macro_rules! bracket_form [
    () => { #[derive(E)] #[error("y")] struct Y; }
];

define!(Defined, "made by the macro");

#[derive(E)]
#[error("after the definitions")]
struct After;
