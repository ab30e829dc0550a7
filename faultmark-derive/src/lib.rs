//! The `derive(Error)` macro of faultmark.
//!
//! This crate is a bridge: the engine is a C++ core (in `core/`, compiled by the build script)
//! that takes the item's tokens and answers with the generated tokens. Use the macro through the
//! `faultmark` crate, which also holds the support traits that the generated code calls.
//!
//! The tokens cross the C ABI as flat records, the layout the core uses for its own streams: a
//! group is an Open record, its contents and a Close record, each of the two pointing at the
//! other. Compiler spans and input literals cannot cross, so they stay here in tables and the
//! records name them by index. Both directions walk with an explicit stack: a stream nested
//! 100,000 groups deep must not overflow the compiler's thread.

// Where `provide` is generated, the unstable API it names is allowed inside the expansion, so
// that the crate deriving needs no feature gate of its own (see `FLAGS`).
#![cfg_attr(faultmark_provide, feature(allow_internal_unstable))]
#![cfg_attr(faultmark_provide, allow(internal_features))]

extern crate proc_macro;

use std::ffi::c_void;
use std::fmt::Write;
use std::panic::{self, AssertUnwindSafe};
use std::ptr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// Derives `std::error::Error`, `Display` and `From` for a struct or an enum.
///
/// ```ignore
/// #[derive(faultmark::Error, Debug)]
/// pub enum LoadError {
///     #[error("cannot read {path}")]
///     Read { path: PathBuf, #[source] cause: io::Error },
///     #[error("line {0}: unknown key {1:?}")]
///     UnknownKey(usize, String),
///     #[error(transparent)]
///     Io(#[from] io::Error),
/// }
/// ```
///
/// - `#[error("...")]` on a struct or a variant: the `Display` message, a format string whose
///   placeholders may name fields, `{field}` or `{0}` for a tuple field, with any format spec
///   (`{field:?}`, `{0:#x}`).
/// - Arguments after the string, in which `.field` (`.0`) stands for a field:
///   `#[error("expected {}, got {got}", .expected, got = .data.len())]`.
/// - On an enum, `#[error("...")]` or `#[error(transparent)]` serves every variant without
///   one of its own.
/// - `#[error(fmt = path::to::function)]`: the message written by a function, called with each
///   field by reference in declaration order, then the formatter.
/// - `#[error(transparent)]`: `Display`, `source` and `provide` forwarded to the one field.
/// - `#[source]`, or a field named `source` (not `r#source`): what `Error::source` returns.
/// - `#[from]`: also a `From` impl from the field's type; beside it, at most a backtrace field.
/// - `#[backtrace]`, or a field of a type named `Backtrace`: the error's backtrace, which a
///   generated `From` captures.
///
/// Misuse is a compile error on the attribute or field at fault. Depend on `faultmark` under its
/// own name, or see the crate documentation for a renamed or re-exported one; it has an example
/// of each attribute and the common mistakes: <https://docs.rs/faultmark>.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
#[cfg_attr(
    faultmark_provide,
    allow_internal_unstable(error_generic_member_access)
)]
pub fn derive_error(input: TokenStream) -> TokenStream {
    match panic::catch_unwind(AssertUnwindSafe(|| expand(input))) {
        Ok(Ok(output)) => output,
        Ok(Err(message)) => internal_error(&message),
        Err(payload) => {
            let message = if let Some(message) = payload.downcast_ref::<&str>() {
                message
            } else if let Some(message) = payload.downcast_ref::<String>() {
                message.as_str()
            } else {
                "panic without a message"
            };
            internal_error(message)
        }
    }
}

/// The support traits behind generated `provide` methods, for `faultmark::__private` to hold:
/// `Request` and `offer`, where the derive generates
/// `provide` (see `FLAGS`), and nothing elsewhere. Made here, where the build script's answer is, so that `faultmark` needs no build
/// script of its own to know it (one fewer in every cold build), and the two crates cannot
/// disagree. The unstable API it names is allowed inside the expansion, as in generated code.
#[doc(hidden)]
#[proc_macro]
#[cfg_attr(
    faultmark_provide,
    allow_internal_unstable(error_generic_member_access)
)]
pub fn __provide_support(input: TokenStream) -> TokenStream {
    if !cfg!(faultmark_provide) {
        return TokenStream::new();
    }
    // The input names the library that holds the request type, `std` or `core` (a crate built
    // without std). `Request` is there for generated `provide` methods to name, so that they need
    // no `std` in the deriving crate; they forward to a source through the error trait itself,
    // by path. `offer(&field).faultmark_offer(request)` offers a field taken for its type's name,
    // `Backtrace`, as the runtime's `display` shows a path: an inherent method of our wrapper for
    // the standard `Backtrace` (only where std is there to have one), reached first, and a no-op
    // for any other type behind `Deref`. No method of the user's type is looked up.
    let mut library = String::new();
    let _ = write!(library, "{input}");
    let library = library.as_str();
    let std_backtrace = if library == "std" {
        "impl<'a> Offer<'a, ::std::backtrace::Backtrace> {
            #[inline]
            pub fn faultmark_offer(self, request: &mut ::std::error::Request<'a>) {
                request.provide_ref::<::std::backtrace::Backtrace>((self.0).0);
            }
        }"
    } else {
        ""
    };
    joined(&[
        "pub use ::",
        library,
        "::error::Request;
        #[inline]
        pub fn offer<T: ?Sized>(field: &T) -> Offer<'_, T> {
            Offer(Ignore(field))
        }
        pub struct Offer<'a, T: ?Sized>(Ignore<'a, T>);",
        std_backtrace,
        "impl<'a, T: ?Sized> ::core::ops::Deref for Offer<'a, T> {
            type Target = Ignore<'a, T>;
            #[inline]
            fn deref(&self) -> &Ignore<'a, T> {
                &self.0
            }
        }
        pub struct Ignore<'a, T: ?Sized>(&'a T);
        impl<'a, T: ?Sized> Ignore<'a, T> {
            #[inline]
            pub fn faultmark_offer(&self, _request: &mut ::",
        library,
        "::error::Request<'a>) {}
        }",
    ])
    .parse()
    .expect("the provide support is Rust")
}

/// Whether generated code implements `provide`: decided once, by the build script (the
/// `unstable-provide` feature, where the compiler allows `error_generic_member_access`).
const FLAGS: u32 = if cfg!(faultmark_provide) {
    FM_PROVIDE
} else {
    0
};

// The C ABI, mirrored from `core/abi.h`, which states it; the core checks at compile time that
// the header agrees with its token layer, and the tests below that this mirror agrees with the
// header's numbers and layout.
const FM_PROVIDE: u32 = 1;

const KIND_IDENT: u8 = 0;
const KIND_PUNCT: u8 = 1;
const KIND_LITERAL: u8 = 2;
const KIND_OPEN: u8 = 3;
const KIND_CLOSE: u8 = 4;

const IDENT_PLAIN: u8 = 0;
const IDENT_RAW: u8 = 1;

const SPACING_ALONE: u8 = 0;
const SPACING_JOINT: u8 = 1;

const ORIGIN_INPUT: u8 = 0;
const ORIGIN_STRING: u8 = 1;
const ORIGIN_INTEGER: u8 = 2;

const DELIMITER_PARENTHESIS: u8 = 0;
const DELIMITER_BRACE: u8 = 1;
const DELIMITER_BRACKET: u8 = 2;
const DELIMITER_NONE: u8 = 3;

// The high bits of a span index: the token is shown at the indexed span but resolved at the
// derive's call site or mixed site.
const SPAN_RESOLVE_AT_CALL_SITE: u32 = 1 << 31;
const SPAN_RESOLVE_AT_MIXED_SITE: u32 = 1 << 30;
const SPAN_LOCATION_MASK: u32 = SPAN_RESOLVE_AT_MIXED_SITE - 1;

/// `fm_token`: offsets 0, 1, 4, 8, 12, 16 and 16 + the pointer size, as `repr(C)` lays it out.
#[repr(C)]
#[derive(Clone, Copy)]
struct FmToken {
    kind: u8,
    flag: u8,
    span: u32,
    span_open: u32,
    link: u32,
    text: *const u8,
    len: usize,
}

/// `fm_output`.
#[repr(C)]
struct FmOutput {
    tokens: *const FmToken,
    len: usize,
    owner: *mut c_void,
}

extern "C" {
    fn fm_derive_error(input: *const FmToken, len: usize, flags: u32, out: *mut FmOutput);
    fn fm_output_free(out: *mut FmOutput);
}

/// Frees the core's answer however this function is left, a panic included.
struct Answer(FmOutput);

impl Drop for Answer {
    fn drop(&mut self) {
        // SAFETY: the output was filled in by `fm_derive_error` and is freed exactly once.
        unsafe { fm_output_free(&mut self.0) }
    }
}

impl Answer {
    fn records(&self) -> &[FmToken] {
        if self.0.tokens.is_null() || self.0.len == 0 {
            &[]
        } else {
            // SAFETY: the core hands out `len` records that live until `fm_output_free`.
            unsafe { std::slice::from_raw_parts(self.0.tokens, self.0.len) }
        }
    }
}

fn expand(input: TokenStream) -> Result<TokenStream, String> {
    // Test-only, in builds made for the boundary tests (FAULTMARK_TEST_HOOKS at build time): the
    // tests make the bridge panic here (the core reads the same variable for its own kinds of
    // failure), to check that a panic ends in the compile error too.
    #[cfg(faultmark_test_hooks)]
    if std::env::var_os("FAULTMARK_INJECT_FAILURE").is_some_and(|kind| kind == "panic") {
        panic!("injected panic");
    }
    let flat = Flat::from_stream(input);
    let records = &flat.records;
    let mut answer = Answer(FmOutput {
        tokens: ptr::null(),
        len: 0,
        owner: ptr::null_mut(),
    });
    // SAFETY: the records and the texts they point into live until the call returns; the core
    // keeps nothing of them.
    unsafe { fm_derive_error(records.as_ptr(), records.len(), FLAGS, &mut answer.0) };
    // The core answers without an owner only when it could not even build its own error report.
    if answer.0.owner.is_null() {
        return Err(joined(&["the core produced no output (out of memory)"]));
    }
    flat.rebuild(answer.records())
}

/// The input flattened into records, with the tables that the records index.
struct Flat {
    records: Vec<FmToken>,
    /// Every text, back to back, after the 128 ASCII characters (the texts of punctuation).
    /// While the input is walked the records hold offsets into it (the buffer moves as it grows);
    /// once it is complete they are turned into pointers, so that it is read only through them.
    _text: String,
    spans: Vec<Span>,
    literals: Vec<Literal>,
}

/// The 128 ASCII characters in order, so that a punctuation record points at its character.
const ASCII: &str = "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\
    \x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f \
    !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f";

const _: () = {
    let bytes = ASCII.as_bytes();
    assert!(bytes.len() == 128);
    let mut i = 0;
    while i < 128 {
        assert!(bytes[i] as usize == i);
        i += 1;
    }
};

impl Flat {
    // This code and `rebuild` run unoptimised in a user's debug build, once per token: plain
    // loops, slices indexed directly, and no helper calls or adapters per token keep them cheap
    // there.
    fn from_stream(input: TokenStream) -> Flat {
        let mut records: Vec<FmToken> = Vec::new();
        let mut text = String::with_capacity(1024);
        text.push_str(ASCII);
        let mut spans = vec![Span::call_site()];
        let mut literals: Vec<Literal> = Vec::new();
        // Each level holds the iterator of the enclosing stream, its Open record and the span of
        // the closing delimiter.
        let mut stack: Vec<(proc_macro::token_stream::IntoIter, usize, Span)> = Vec::new();
        let mut iter = input.into_iter();
        loop {
            let Some(tree) = iter.next() else {
                let Some((outer, open, close_span)) = stack.pop() else {
                    break;
                };
                let close = records.len();
                let link = (close - open) as u32;
                records[open].link = link;
                let flag = records[open].flag;
                records.push(FmToken {
                    kind: KIND_CLOSE,
                    flag,
                    span: spans.len() as u32,
                    span_open: 0,
                    link,
                    text: ptr::null(),
                    len: 0,
                });
                spans.push(close_span);
                iter = outer;
                continue;
            };
            let record = match tree {
                TokenTree::Group(group) => {
                    let span = spans.len() as u32;
                    spans.push(group.span());
                    spans.push(group.span_open());
                    stack.push((
                        std::mem::replace(&mut iter, group.stream().into_iter()),
                        records.len(),
                        group.span_close(),
                    ));
                    FmToken {
                        kind: KIND_OPEN,
                        flag: delimiter_flag(group.delimiter()),
                        span,
                        span_open: span + 1,
                        link: 0,
                        text: ptr::null(),
                        len: 0,
                    }
                }
                TokenTree::Ident(ident) => {
                    let start = text.len();
                    // Writing into a String cannot fail.
                    let _ = write!(text, "{ident}");
                    let raw = text.as_bytes()[start..].starts_with(b"r#");
                    let begin = if raw { start + 2 } else { start };
                    let span = spans.len() as u32;
                    spans.push(ident.span());
                    FmToken {
                        kind: KIND_IDENT,
                        flag: if raw { IDENT_RAW } else { IDENT_PLAIN },
                        span,
                        span_open: 0,
                        link: 0,
                        text: ptr::null::<u8>().wrapping_add(begin),
                        len: text.len() - begin,
                    }
                }
                TokenTree::Punct(punct) => {
                    let c = punct.as_char();
                    let start = if c.is_ascii() {
                        c as usize
                    } else {
                        let start = text.len();
                        text.push(c);
                        start
                    };
                    let span = spans.len() as u32;
                    spans.push(punct.span());
                    FmToken {
                        kind: KIND_PUNCT,
                        flag: match punct.spacing() {
                            Spacing::Joint => SPACING_JOINT,
                            Spacing::Alone => SPACING_ALONE,
                        },
                        span,
                        span_open: 0,
                        link: 0,
                        text: ptr::null::<u8>().wrapping_add(start),
                        len: c.len_utf8(),
                    }
                }
                TokenTree::Literal(literal) => {
                    let start = text.len();
                    let _ = write!(text, "{literal}");
                    let span = spans.len() as u32;
                    spans.push(literal.span());
                    let handle = literals.len() as u32;
                    literals.push(literal);
                    FmToken {
                        kind: KIND_LITERAL,
                        flag: ORIGIN_INPUT,
                        span,
                        span_open: 0,
                        link: handle,
                        text: ptr::null::<u8>().wrapping_add(start),
                        len: text.len() - start,
                    }
                }
            };
            records.push(record);
        }
        // Checked once here rather than per token: every index above is below these counts. The
        // bits above a span's location say how a generated token resolves.
        assert!(
            records.len() <= u32::MAX as usize && spans.len() <= SPAN_LOCATION_MASK as usize,
            "token stream too large for the core"
        );
        let base = text.as_ptr();
        for record in &mut records {
            record.text = base.wrapping_add(record.text as usize);
        }
        Flat {
            records,
            _text: text,
            spans,
            literals,
        }
    }

    /// Turns the core's records back into compiler tokens. Any record that does not make sense is
    /// reported rather than trusted.
    ///
    /// Groups are built innermost first, in the order of their Close records, each group's
    /// stream in one call from trees made on the fly out of its records (`Trees`); the groups
    /// built and not yet taken by their parent wait in `done`, in order.
    fn rebuild(&self, records: &[FmToken]) -> Result<TokenStream, String> {
        let mut spans = SpanTable {
            spans: &self.spans,
            call_site: Span::call_site(),
            slots: Vec::new(),
            resolved: Vec::new(),
        };
        let mut error: Option<String> = None;
        // Each level: its Open record, where its groups start in `done`, and the parent's count
        // of trees so far.
        let mut stack: Vec<(usize, usize, usize)> = Vec::new();
        let mut done: Vec<Option<Group>> = Vec::new();
        // Trees of the innermost open stream so far.
        let mut count = 0;
        let mut i = 0;
        let n = records.len();
        while i < n {
            let kind = records[i].kind;
            if kind == KIND_OPEN {
                stack.push((i, done.len(), count));
                count = 0;
            } else if kind == KIND_CLOSE {
                let Some((open, first, outer_count)) = stack.pop() else {
                    return Err(numbered("unmatched group close at output token ", i, ""));
                };
                let link = records[i].link;
                if open + link as usize != i || records[open].link != link {
                    return Err(numbered("unmatched group at output token ", open, ""));
                }
                let flag = records[open].flag as usize;
                if flag >= DELIMITERS.len() {
                    return Err(numbered("unknown delimiter ", flag, ""));
                }
                let stream = Trees {
                    literals: &self.literals,
                    spans: &self.spans,
                    table: &mut spans,
                    records,
                    next: open + 1,
                    left: count,
                    groups: &mut done[first..],
                    group: 0,
                    error: &mut error,
                }
                .stream();
                if let Some(error) = error {
                    return Err(error);
                }
                done.truncate(first);
                let mut group = Group::new(DELIMITERS[flag], stream);
                group.set_span(spans.at(records[open].span));
                done.push(Some(group));
                count = outer_count + 1;
            } else {
                count += 1;
            }
            i += 1;
        }
        if !stack.is_empty() {
            return Err(joined(&["unclosed group in the output"]));
        }
        let stream = Trees {
            literals: &self.literals,
            spans: &self.spans,
            table: &mut spans,
            records,
            next: 0,
            left: count,
            groups: &mut done,
            group: 0,
            error: &mut error,
        }
        .stream();
        match error {
            Some(error) => Err(error),
            None => Ok(stream),
        }
    }
}

/// The spans that the core's records name by index.
struct SpanTable<'a> {
    spans: &'a [Span],
    call_site: Span,
    /// The spans shown at a location and resolved elsewhere, once asked for, and where each is
    /// in `resolved`, by `slot`: 0 for one not made yet, else its place in `resolved` plus one.
    /// A derive asks for one per field at least (the bindings of its fields), so that finding
    /// one must not cost a search. The slots are made at the first such span, zeroed in one
    /// allocation.
    slots: Vec<u32>,
    resolved: Vec<Span>,
}

impl SpanTable<'_> {
    /// A span the core named: the table's span, or a token shown there but resolved at the call
    /// site or the mixed site. One out of range (a bug in the core) falls back to the call site so
    /// that the message still reaches the user.
    fn at(&mut self, index: u32) -> Span {
        let location = (index & SPAN_LOCATION_MASK) as usize;
        let in_range = location < self.spans.len();
        let shown = if in_range {
            self.spans[location]
        } else {
            self.call_site
        };
        if index == location as u32 {
            return shown;
        }
        // Each distinct one is asked of the compiler once per derive. Two slots per location, one
        // for each site, and a last pair for every location out of range, all shown at the call
        // site.
        let at_call_site = index & SPAN_RESOLVE_AT_CALL_SITE != 0;
        let pair = if in_range { location } else { self.spans.len() };
        let slot = 2 * pair + usize::from(!at_call_site);
        if self.slots.is_empty() {
            self.slots = vec![0; 2 * self.spans.len() + 2];
        }
        let found = self.slots[slot];
        if found != 0 {
            return self.resolved[found as usize - 1];
        }
        let site = if at_call_site {
            self.call_site
        } else {
            Span::mixed_site()
        };
        let span = site.located_at(shown);
        self.resolved.push(span);
        // At most two per location, and the locations fit in 30 bits.
        self.slots[slot] = self.resolved.len() as u32;
        span
    }
}

/// The trees of one stream of the answer, made from its records as the compiler takes them: the
/// records from `next` on, `left` trees of them. Nested groups are built already and come from
/// `groups`, in order. The first record that does not make sense stops the stream and is
/// reported in `error`.
struct Trees<'a, 's> {
    literals: &'a [Literal],
    spans: &'a [Span],
    table: &'a mut SpanTable<'s>,
    records: &'a [FmToken],
    next: usize,
    left: usize,
    groups: &'a mut [Option<Group>],
    group: usize,
    error: &'a mut Option<String>,
}

impl Trees<'_, '_> {
    /// The stream, in one call to the compiler.
    fn stream(mut self) -> TokenStream {
        match self.left {
            0 => TokenStream::new(),
            // Many groups hold one tree (`#[automatically_derived]`, `(self)`).
            1 => TokenStream::from(self.tree()),
            _ => TokenStream::from_iter(self),
        }
    }

    /// The next tree; `left` must be above zero.
    fn tree(&mut self) -> TokenTree {
        let i = self.next;
        let record = &self.records[i];
        self.left -= 1;
        self.next = i + 1;
        let kind = record.kind;
        if kind == KIND_OPEN {
            // Built already: the next group of this stream.
            self.next = i + record.link as usize + 1;
            let group = self.groups[self.group].take();
            self.group += 1;
            return match group {
                Some(group) => TokenTree::Group(group),
                None => self.fail(numbered("group ", i, " of the output is used twice")),
            };
        }
        // Most tokens are shown and resolved at one span of the table; the others take the
        // slower road.
        let location = record.span as usize;
        let span = if location < self.spans.len() {
            self.spans[location]
        } else {
            self.table.at(record.span)
        };
        if kind == KIND_PUNCT {
            // SAFETY: a punctuation record's text is one byte, checked before it is read.
            if record.len != 1 || unsafe { *record.text } >= 0x80 {
                return self.fail(numbered("punctuation token ", i, " is not one character"));
            }
            let spacing = if record.flag == SPACING_JOINT {
                Spacing::Joint
            } else {
                Spacing::Alone
            };
            // SAFETY: as above.
            let mut punct = Punct::new(char::from(unsafe { *record.text }), spacing);
            punct.set_span(span);
            return TokenTree::Punct(punct);
        }
        if kind == KIND_IDENT {
            let name = text_of(record);
            return TokenTree::Ident(if record.flag == IDENT_RAW {
                Ident::new_raw(name, span)
            } else {
                Ident::new(name, span)
            });
        }
        if kind != KIND_LITERAL {
            let kind = numbered(" has unknown kind ", kind.into(), "");
            return self.fail(numbered("output token ", i, &kind));
        }
        let mut literal = match record.flag {
            ORIGIN_INPUT if (record.link as usize) < self.literals.len() => {
                self.literals[record.link as usize].clone()
            }
            ORIGIN_INPUT => {
                return self.fail(numbered("literal token ", i, " names no input literal"))
            }
            ORIGIN_STRING => Literal::string(text_of(record)),
            ORIGIN_INTEGER => match decimal(text_of(record)) {
                Some(value) => Literal::u128_unsuffixed(value),
                None => {
                    return self.fail(numbered("integer token ", i, " is not a decimal number"))
                }
            },
            other => {
                let origin = numbered(" has unknown origin ", other.into(), "");
                return self.fail(numbered("literal token ", i, &origin));
            }
        };
        literal.set_span(span);
        TokenTree::Literal(literal)
    }

    /// Reports the first record that does not make sense and ends the stream; the tree in its
    /// place is never seen, since the error replaces the whole answer.
    fn fail(&mut self, message: String) -> TokenTree {
        *self.error = Some(message);
        self.left = 0;
        TokenTree::Punct(Punct::new('!', Spacing::Alone))
    }
}

impl Iterator for Trees<'_, '_> {
    type Item = TokenTree;

    fn next(&mut self) -> Option<TokenTree> {
        if self.left == 0 {
            return None;
        }
        Some(self.tree())
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        (self.left, Some(self.left))
    }

    // What the compiler's stream builder calls: one loop, no adapters.
    fn for_each<F: FnMut(TokenTree)>(mut self, mut f: F) {
        while self.left > 0 {
            f(self.tree());
        }
    }
}

fn text_of(record: &FmToken) -> &str {
    if record.len == 0 {
        return "";
    }
    // SAFETY: the core's records point at `len` bytes that live until `fm_output_free`, and the
    // core checks every output text to be UTF-8 before it hands out records.
    unsafe { std::str::from_utf8_unchecked(&*ptr::slice_from_raw_parts(record.text, record.len)) }
}

fn delimiter_flag(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => DELIMITER_PARENTHESIS,
        Delimiter::Brace => DELIMITER_BRACE,
        Delimiter::Bracket => DELIMITER_BRACKET,
        Delimiter::None => DELIMITER_NONE,
    }
}

/// The delimiters by their flag.
const DELIMITERS: [Delimiter; 4] = [
    Delimiter::Parenthesis,
    Delimiter::Brace,
    Delimiter::Bracket,
    Delimiter::None,
];

/// `::core::compile_error! { "internal error in derive(Error): …" }` at the call site, where
/// parsed tokens are.
fn internal_error(message: &str) -> TokenStream {
    let text = joined(&["internal error in derive(Error): ", message]);
    let mut code = joined(&["::core::compile_error! { "]);
    let _ = write!(code, "{}", Literal::string(&text));
    code.push_str(" }");
    code.parse().expect("the compile error is Rust")
}

// The messages below are built with `push_str` and `write!` into a String, which the bridge needs
// for its tokens anyway, rather than with `format!`, `to_owned` and `to_string`: each of those
// would be more of the library's generic code to compile in every cold build.

/// The parts one after the other.
fn joined(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text
}

/// `before`, the number and `after`.
fn numbered(before: &str, number: usize, after: &str) -> String {
    let mut text = joined(&[before]);
    let _ = write!(text, "{number}");
    text.push_str(after);
    text
}

/// The value of an integer token's text, read as `str::parse::<u128>` reads it (decimal
/// digits after an optional `+`), by a loop rather than the library's parser for any radix.
fn decimal(text: &str) -> Option<u128> {
    let digits = text.as_bytes();
    let mut i = usize::from(digits.first() == Some(&b'+'));
    if i == digits.len() {
        return None;
    }
    let mut value: u128 = 0;
    while i < digits.len() {
        let digit = digits[i];
        if !digit.is_ascii_digit() {
            return None;
        }
        value = value
            .checked_mul(10)?
            .checked_add(u128::from(digit - b'0'))?;
        i += 1;
    }
    Some(value)
}

#[cfg(test)]
mod tests {
    use super::*;
    use std::mem::{align_of, size_of, MaybeUninit};

    /// The offset of a field, without `offset_of!` (Rust 1.77): the address of the field of an
    /// uninitialised value, less the value's.
    macro_rules! offset {
        ($type:ty, $field:ident) => {{
            let value = MaybeUninit::<$type>::uninit();
            let base = value.as_ptr();
            // SAFETY: only the field's address is taken; nothing is read.
            let field = unsafe { ptr::addr_of!((*base).$field) };
            field as usize - base as usize
        }};
    }

    // The records have the layout that `core/abi.h` states (and the core asserts at compile
    // time): offsets 0, 1, 4, 8, 12, 16, 16 + P, size 16 + 2P, aligned as a pointer, where a
    // pointer and a `size_t` are P bytes.
    #[test]
    fn records_have_the_layout_of_the_c_header() {
        let p = size_of::<*const u8>();
        assert_eq!(size_of::<usize>(), p);
        assert_eq!(
            [
                offset!(FmToken, kind),
                offset!(FmToken, flag),
                offset!(FmToken, span),
                offset!(FmToken, span_open),
                offset!(FmToken, link),
                offset!(FmToken, text),
                offset!(FmToken, len),
            ],
            [0, 1, 4, 8, 12, 16, 16 + p]
        );
        assert_eq!(size_of::<FmToken>(), 16 + 2 * p);
        assert_eq!(align_of::<FmToken>(), align_of::<*const u8>());

        assert_eq!(
            [
                offset!(FmOutput, tokens),
                offset!(FmOutput, len),
                offset!(FmOutput, owner),
            ],
            [0, p, 2 * p]
        );
        assert_eq!(size_of::<FmOutput>(), 3 * p);
        assert_eq!(align_of::<FmOutput>(), align_of::<*const u8>());
    }

    /// The constants that `core/abi.h` defines, by name, as written there: its enumerators
    /// (`FM_KIND_OPEN = 3`) and its `#define FM_... UINT32_C(...)` macros.
    fn header_constants() -> Vec<(String, u64)> {
        let mut text = include_str!("../core/abi.h");
        let mut code = String::new();
        while let Some(start) = text.find("/*") {
            code.push_str(&text[..start]);
            let end = text[start..].find("*/").expect("comment closed") + start + 2;
            text = &text[end..];
        }
        code.push_str(text);
        let number = |word: &str| match word.strip_prefix("0x") {
            Some(hex) => u64::from_str_radix(hex, 16).expect("hexadecimal value"),
            None => word.parse().expect("decimal value"),
        };
        let mut constants = Vec::new();
        for line in code.lines() {
            let words: Vec<&str> = line
                .split(|c: char| c.is_whitespace() || ",;{}()".contains(c))
                .filter(|word| !word.is_empty())
                .collect();
            if words.first() == Some(&"#define") {
                if let ["#define", name, "UINT32_C", value] = words[..] {
                    constants.push((name.to_owned(), number(value)));
                }
                continue;
            }
            for (i, word) in words.iter().enumerate() {
                if word.starts_with("FM_") && words.get(i + 1) == Some(&"=") {
                    constants.push(((*word).to_owned(), number(words[i + 2])));
                }
            }
        }
        constants
    }

    // Every constant of the header has its mirror here, with the header's value: renumbering
    // one side alone, or a kind, delimiter or bit added to the header alone, fails here.
    #[test]
    fn constants_have_the_values_of_the_c_header() {
        let mirror: [(&str, u64); 22] = [
            ("FM_KIND_IDENT", KIND_IDENT.into()),
            ("FM_KIND_PUNCT", KIND_PUNCT.into()),
            ("FM_KIND_LITERAL", KIND_LITERAL.into()),
            ("FM_KIND_OPEN", KIND_OPEN.into()),
            ("FM_KIND_CLOSE", KIND_CLOSE.into()),
            ("FM_IDENT_PLAIN", IDENT_PLAIN.into()),
            ("FM_IDENT_RAW", IDENT_RAW.into()),
            ("FM_SPACING_ALONE", SPACING_ALONE.into()),
            ("FM_SPACING_JOINT", SPACING_JOINT.into()),
            ("FM_ORIGIN_INPUT", ORIGIN_INPUT.into()),
            ("FM_ORIGIN_STRING", ORIGIN_STRING.into()),
            ("FM_ORIGIN_INTEGER", ORIGIN_INTEGER.into()),
            ("FM_DELIMITER_PARENTHESIS", DELIMITER_PARENTHESIS.into()),
            ("FM_DELIMITER_BRACE", DELIMITER_BRACE.into()),
            ("FM_DELIMITER_BRACKET", DELIMITER_BRACKET.into()),
            ("FM_DELIMITER_NONE", DELIMITER_NONE.into()),
            // The first entry of the span table (`Flat::from_stream`).
            ("FM_SPAN_CALL_SITE", 0),
            (
                "FM_SPAN_RESOLVE_AT_CALL_SITE",
                SPAN_RESOLVE_AT_CALL_SITE.into(),
            ),
            (
                "FM_SPAN_RESOLVE_AT_MIXED_SITE",
                SPAN_RESOLVE_AT_MIXED_SITE.into(),
            ),
            ("FM_SPAN_LOCATION_MASK", SPAN_LOCATION_MASK.into()),
            ("FM_PROVIDE", FM_PROVIDE.into()),
            // The delimiters by their flag, as the answer is read.
            ("FM_DELIMITER_NONE", DELIMITERS.len() as u64 - 1),
        ];
        let header = header_constants();
        for (name, value) in &header {
            let mirrored: Vec<u64> = mirror
                .iter()
                .filter(|(n, _)| n == name)
                .map(|(_, v)| *v)
                .collect();
            assert!(!mirrored.is_empty(), "{name} of core/abi.h has no mirror");
            for ours in mirrored {
                assert_eq!(ours, *value, "{name}");
            }
        }
        for (name, _) in &mirror {
            assert!(
                header.iter().any(|(n, _)| n == name),
                "{name} is not in core/abi.h"
            );
        }
    }

    // The flag a delimiter is sent with must bring the same delimiter back.
    #[test]
    fn delimiter_flags_name_their_delimiters() {
        for (flag, delimiter) in DELIMITERS.iter().enumerate() {
            assert_eq!(
                usize::from(delimiter_flag(*delimiter)),
                flag,
                "{delimiter:?}"
            );
        }
    }
}
