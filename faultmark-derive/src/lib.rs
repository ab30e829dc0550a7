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
use std::panic::{self, AssertUnwindSafe};
use std::ptr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// Derives `std::error::Error`, `Display` and `From` for a struct or an enum.
///
/// Use it through the `faultmark` crate (`#[derive(faultmark::Error)]`), whose documentation
/// describes the attributes `#[error("...")]`, `#[error(transparent)]`, `#[source]`, `#[from]`
/// and `#[backtrace]`, with an example of each and the common mistakes:
/// <https://docs.rs/faultmark>.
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
            let message = payload
                .downcast_ref::<&str>()
                .map(|s| (*s).to_owned())
                .or_else(|| payload.downcast_ref::<String>().cloned())
                .unwrap_or_else(|| "panic without a message".to_owned());
            internal_error(&message)
        }
    }
}

/// Whether generated code implements `provide`: decided once, by the build script (the
/// `unstable-provide` feature, where the compiler allows `error_generic_member_access`).
const FLAGS: u32 = if cfg!(faultmark_provide) {
    FM_PROVIDE
} else {
    0
};
const FM_PROVIDE: u32 = 1;

// Record kinds, delimiters and literal origins, numbered as in the core's token layer.
const KIND_IDENT: u8 = 0;
const KIND_PUNCT: u8 = 1;
const KIND_LITERAL: u8 = 2;
const KIND_OPEN: u8 = 3;
const KIND_CLOSE: u8 = 4;

// The high bits of a span index: the token is shown at the indexed span but resolved at the
// derive's call site or mixed site.
const SPAN_RESOLVE_AT_CALL_SITE: u32 = 1 << 31;
const SPAN_RESOLVE_AT_MIXED_SITE: u32 = 1 << 30;
const SPAN_LOCATION_MASK: u32 = SPAN_RESOLVE_AT_MIXED_SITE - 1;

const ORIGIN_INPUT: u8 = 0;
const ORIGIN_STRING: u8 = 1;
const ORIGIN_INTEGER: u8 = 2;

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
        return Err("the core produced no output (out of memory)".to_owned());
    }
    flat.rebuild(answer.records())
}

/// The input flattened into records, with the tables that the records index.
struct Flat {
    records: Vec<FmToken>,
    /// Every text, back to back. While the input is walked the records hold offsets into it (the
    /// buffer moves as it grows); once it is complete they are turned into pointers.
    text: String,
    spans: Vec<Span>,
    literals: Vec<Literal>,
}

impl Flat {
    fn from_stream(input: TokenStream) -> Flat {
        let mut flat = Flat {
            records: Vec::new(),
            text: String::new(),
            spans: vec![Span::call_site()],
            literals: Vec::new(),
        };
        // Each level holds the iterator of the enclosing stream, its Open record and the span of
        // the closing delimiter.
        let mut stack: Vec<(proc_macro::token_stream::IntoIter, usize, u32)> = Vec::new();
        let mut iter = input.into_iter();
        loop {
            let Some(tree) = iter.next() else {
                let Some((outer, open, close_span)) = stack.pop() else {
                    break;
                };
                let close = flat.records.len();
                let link = to_u32(close - open);
                flat.records[open].link = link;
                let flag = flat.records[open].flag;
                flat.push(KIND_CLOSE, flag, close_span, 0, link, 0..0);
                iter = outer;
                continue;
            };
            match tree {
                TokenTree::Group(group) => {
                    let span = flat.span(group.span());
                    let span_open = flat.span(group.span_open());
                    let close_span = flat.span(group.span_close());
                    let open = flat.records.len();
                    flat.push(
                        KIND_OPEN,
                        delimiter_flag(group.delimiter()),
                        span,
                        span_open,
                        0,
                        0..0,
                    );
                    stack.push((
                        std::mem::replace(&mut iter, group.stream().into_iter()),
                        open,
                        close_span,
                    ));
                }
                TokenTree::Ident(ident) => {
                    let span = flat.span(ident.span());
                    let mut text = flat.add_display(&ident);
                    let raw = flat.text.as_bytes()[text.clone()].starts_with(b"r#");
                    if raw {
                        text.start += 2;
                    }
                    flat.push(KIND_IDENT, u8::from(raw), span, 0, 0, text);
                }
                TokenTree::Punct(punct) => {
                    let span = flat.span(punct.span());
                    let spacing = u8::from(punct.spacing() == Spacing::Joint);
                    let mut buf = [0; 4];
                    let text = flat.add_text(punct.as_char().encode_utf8(&mut buf));
                    flat.push(KIND_PUNCT, spacing, span, 0, 0, text);
                }
                TokenTree::Literal(literal) => {
                    let span = flat.span(literal.span());
                    let text = flat.add_display(&literal);
                    let handle = to_u32(flat.literals.len());
                    flat.literals.push(literal);
                    flat.push(KIND_LITERAL, ORIGIN_INPUT, span, 0, handle, text);
                }
            }
        }
        let base = flat.text.as_ptr();
        for record in &mut flat.records {
            record.text = base.wrapping_add(record.text as usize);
        }
        flat
    }

    fn span(&mut self, span: Span) -> u32 {
        self.spans.push(span);
        let index = to_u32(self.spans.len() - 1);
        // The bits above the location say how a generated token resolves.
        assert!(
            index <= SPAN_LOCATION_MASK,
            "token stream too large for the core"
        );
        index
    }

    /// Writes the token's text straight into the buffer: no string of its own per token.
    fn add_display(&mut self, token: &dyn std::fmt::Display) -> std::ops::Range<usize> {
        use std::fmt::Write;
        let start = self.text.len();
        // Writing into a String cannot fail.
        let _ = write!(self.text, "{token}");
        start..self.text.len()
    }

    fn add_text(&mut self, text: &str) -> std::ops::Range<usize> {
        let start = self.text.len();
        self.text.push_str(text);
        start..self.text.len()
    }

    fn push(
        &mut self,
        kind: u8,
        flag: u8,
        span: u32,
        span_open: u32,
        link: u32,
        text: std::ops::Range<usize>,
    ) {
        self.records.push(FmToken {
            kind,
            flag,
            span,
            span_open,
            link,
            text: ptr::null::<u8>().wrapping_add(text.start),
            len: text.end - text.start,
        });
    }

    /// Turns the core's records back into compiler tokens. Any record that does not make sense is
    /// reported rather than trusted.
    fn rebuild(&self, records: &[FmToken]) -> Result<TokenStream, String> {
        // Each level holds the trees of the enclosing stream and the index of the Open record.
        let mut stack: Vec<(Vec<TokenTree>, usize)> = Vec::new();
        let mut trees: Vec<TokenTree> = Vec::new();
        // This code runs unoptimised in a user's debug build, once per output token: plain
        // indexing and no adapters keep it cheap there.
        for i in 0..records.len() {
            let record = &records[i];
            let tree = match record.kind {
                KIND_OPEN => {
                    let close = i
                        .checked_add(record.link as usize)
                        .filter(|&c| c < records.len() && c > i);
                    let close_ok = close.is_some_and(|c| {
                        records[c].kind == KIND_CLOSE && records[c].link == record.link
                    });
                    if !close_ok {
                        return Err(format!("unmatched group at output token {i}"));
                    }
                    stack.push((std::mem::take(&mut trees), i));
                    continue;
                }
                KIND_CLOSE => {
                    let Some((outer, open)) = stack.pop() else {
                        return Err(format!("unmatched group close at output token {i}"));
                    };
                    if open + record.link as usize != i {
                        return Err(format!("unmatched group close at output token {i}"));
                    }
                    let open = &records[open];
                    let inner = std::mem::replace(&mut trees, outer);
                    let mut group =
                        Group::new(delimiter(open.flag)?, TokenStream::from_iter(inner));
                    group.set_span(self.span_at(open.span));
                    TokenTree::Group(group)
                }
                KIND_IDENT => {
                    let name = text_of(record);
                    let span = self.span_at(record.span);
                    let ident = if record.flag != 0 {
                        Ident::new_raw(name, span)
                    } else {
                        Ident::new(name, span)
                    };
                    TokenTree::Ident(ident)
                }
                KIND_PUNCT => {
                    let text = text_of(record);
                    let c = match text.as_bytes() {
                        &[b] if b.is_ascii() => char::from(b),
                        _ => return Err(format!("punctuation token {i} is not one character")),
                    };
                    let spacing = if record.flag != 0 {
                        Spacing::Joint
                    } else {
                        Spacing::Alone
                    };
                    let mut punct = Punct::new(c, spacing);
                    punct.set_span(self.span_at(record.span));
                    TokenTree::Punct(punct)
                }
                KIND_LITERAL => {
                    let mut literal = match record.flag {
                        ORIGIN_INPUT => match self.literals.get(record.link as usize) {
                            Some(literal) => literal.clone(),
                            None => {
                                return Err(format!("literal token {i} names no input literal"))
                            }
                        },
                        ORIGIN_STRING => Literal::string(text_of(record)),
                        ORIGIN_INTEGER => match text_of(record).parse::<u128>() {
                            Ok(value) => Literal::u128_unsuffixed(value),
                            Err(_) => {
                                return Err(format!("integer token {i} is not a decimal number"))
                            }
                        },
                        other => {
                            return Err(format!("literal token {i} has unknown origin {other}"))
                        }
                    };
                    literal.set_span(self.span_at(record.span));
                    TokenTree::Literal(literal)
                }
                other => return Err(format!("output token {i} has unknown kind {other}")),
            };
            trees.push(tree);
        }
        if !stack.is_empty() {
            return Err("unclosed group in the output".to_owned());
        }
        Ok(TokenStream::from_iter(trees))
    }

    /// A span the core named: the table's span, or a token shown there but resolved at the call
    /// site or the mixed site. One out of range (a bug in the core) falls back to the call site so
    /// that the message still reaches the user.
    fn span_at(&self, index: u32) -> Span {
        let location = (index & SPAN_LOCATION_MASK) as usize;
        let shown = if location < self.spans.len() {
            self.spans[location]
        } else {
            Span::call_site()
        };
        if index & SPAN_RESOLVE_AT_CALL_SITE != 0 {
            Span::call_site().located_at(shown)
        } else if index & SPAN_RESOLVE_AT_MIXED_SITE != 0 {
            Span::mixed_site().located_at(shown)
        } else {
            shown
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
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

fn delimiter(flag: u8) -> Result<Delimiter, String> {
    Ok(match flag {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        other => return Err(format!("unknown delimiter {other}")),
    })
}

/// Indices beyond 32 bits cannot be expressed to the core; no compiler hands over such an input.
fn to_u32(n: usize) -> u32 {
    u32::try_from(n).expect("token stream too large for the core")
}

/// `::core::compile_error! { "internal error in derive(Error): …" }` at the call site.
fn internal_error(message: &str) -> TokenStream {
    let span = Span::call_site();
    let punct = |c, spacing| {
        let mut p = Punct::new(c, spacing);
        p.set_span(span);
        TokenTree::Punct(p)
    };
    let mut text = Literal::string(&format!("internal error in derive(Error): {message}"));
    text.set_span(span);
    let mut body = Group::new(
        Delimiter::Brace,
        TokenStream::from(TokenTree::Literal(text)),
    );
    body.set_span(span);
    TokenStream::from_iter([
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone),
        TokenTree::Group(body),
    ])
}
