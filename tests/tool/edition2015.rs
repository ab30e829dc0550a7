// A 2015-edition crate root: `#[macro_use] extern crate faultmark;` brings the derive past an
// import of a type of the same name (unless that import is a derive macro: noted).
#[macro_use]
extern crate faultmark;
extern crate anyhow;

use anyhow::Error;

#[derive(Error, Debug)]
#[error("through macro_use")]
pub struct MacroUse;
