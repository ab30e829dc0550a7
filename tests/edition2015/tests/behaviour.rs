#![deny(warnings)]
#![allow(unknown_lints, keyword_idents)]

extern crate faultmark_edition2015;

use std::error::Error;
use std::io;

use faultmark_edition2015::*;

fn io_error() -> io::Error {
    io::Error::other("disk full")
}

#[test]
fn structs_and_enums_print_and_chain() {
    let read = ReadError {
        path: "/etc/app".to_owned(),
        source: io_error(),
    };
    assert_eq!(read.to_string(), "cannot read /etc/app: disk full");
    assert_eq!(read.source().unwrap().to_string(), "disk full");
    assert_eq!(
        ConfigError::Syntax(3, "x".to_owned()).to_string(),
        "line 3: \"x\""
    );
    let io = ConfigError::from(io_error());
    assert_eq!(io.to_string(), "disk full");
    assert!(io.source().is_none());
    let read = ConfigError::Read(ReadError {
        path: "/a".to_owned(),
        source: io_error(),
    });
    assert_eq!(
        read.source().unwrap().to_string(),
        "cannot read /a: disk full"
    );
}

#[test]
fn optional_source_beside_a_backtrace() {
    let traced = Traced {
        source: Some(io_error()),
        backtrace: std::backtrace::Backtrace::capture(),
    };
    assert_eq!(traced.to_string(), "traced");
    assert_eq!(traced.source().unwrap().to_string(), "disk full");
    let bare = Traced {
        source: None,
        backtrace: std::backtrace::Backtrace::disabled(),
    };
    assert!(bare.source().is_none());
}

#[test]
fn fields_named_by_later_keywords() {
    let fields = KeywordFields {
        try: 1,
        async: 2,
        dyn: 3,
        await: 4,
    };
    assert_eq!(fields.to_string(), "1 2 3 4");
    let named = KeywordVariants::Named {
        try: 5,
        async: io_error(),
    };
    assert_eq!(named.to_string(), "try 5");
    assert_eq!(named.source().unwrap().to_string(), "disk full");
    let forwarded = KeywordVariants::Forwarded { dyn: io_error() };
    assert_eq!(forwarded.to_string(), "disk full");
    let shorthand = KeywordVariants::Shorthand {
        await: "soon",
        try: 1,
    };
    assert_eq!(shorthand.to_string(), "soon 2");
    assert_eq!(named::async.to_string(), "unit");
    let function = KeywordFunction { try: 3, dyn: "go" };
    assert_eq!(function.to_string(), "3 then go");
}
