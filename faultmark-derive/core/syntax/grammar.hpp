// The grammar entry points that paths, types and generics call on one another.
//
// The type grammar is recursive (types hold paths whose arguments hold types), and it runs
// inside the compiler, so every step back into a nested type passes `depth + 1` and fails at
// `max_depth` with an error instead of growing the stack. The public functions of ty.hpp start
// at depth 0; these carry the depth across files. A path, bound or argument list "at depth d"
// belongs to a type at depth d; the types inside it are at d + 1.
//
// Internal to the syntax layer: nothing outside syntax/ includes this header.
#pragma once

#include "cursor.hpp"
#include "path.hpp"
#include "ty.hpp"

namespace faultmark::syn::detail {

// One-token tests.
bool peek_punct(const Cursor& input, char c);
// A `:` that does not start a `::`.
bool peek_single_colon(const Cursor& input);
// `'` (Joint) followed by an identifier.
bool peek_lifetime(const Cursor& input);
// Whether `t` is a non-raw identifier spelled as one of the space-separated `words`.
bool is_one_of(const tok::Token* t, StrView words);
// Reads a lifetime; returns the identifier after the quote, or nullptr (nothing read).
const tok::Token* parse_lifetime(Cursor& input);
// `self`, `Self`, `super` or `crate`: the keywords that may start a path.
bool is_path_keyword(const tok::Token& token);
// An identifier that can be a path segment: one passing the identifier test, or a path keyword.
bool is_path_segment_ident(const tok::Token& token);
// An error at the current token (at its opening delimiter for a group) or at the end span,
// with the text as given: for conditions that are not about input running out.
Error error_here(const Cursor& input, StrView text);

// The steps of the nested grammar return true when they read their form, and false with
// `error` set when they did not: passing a failure up is then a plain `return false`. The
// public functions of ty.hpp, path.hpp and generics.hpp turn that into their `Status` or
// `Result`.

// Sets `error` to `input.error(expected)`; returns false, for `return fail(...)`.
bool fail(const Cursor& input, StrView expected, Error& error);
// Outer attributes, checked and not kept.
bool skip_outer_attributes(Cursor& input, Error& error);

bool check_depth(const Cursor& input, unsigned depth, Error& error);
// After an item of a `<...>` list: the `,` before the next item, or the `>` that ends the list
// (left unread); anything else fails with "expected `,` or `>`".
bool parse_list_separator(Cursor& input, Error& error);

// The nested grammar fills nodes that the caller owns instead of returning them: a level of
// nesting then costs a frame without a node in it, which keeps the stack used at the depth
// limit small. On failure the node is partly filled and the caller drops it.
bool parse_type(Cursor& input, unsigned depth, Type& out, Error& error);
bool parse_type_without_plus(Cursor& input, unsigned depth, Type& out, Error& error);

// A path in type position: optional `::`, segments with `<...>`, `::<...>` or `(...) -> R`.
bool parse_type_path(Cursor& input, unsigned depth, Path& out, Error& error);
// More segments appended to `path` (the cursor at a segment identifier).
bool parse_path_segments(Cursor& input, unsigned depth, Path& path, Error& error);
// `<...>` or `::<...>` at the cursor.
bool parse_angle_bracketed(Cursor& input, unsigned depth, PathArguments& out, Error& error);
// The same at depth 0, checked and not kept: turbofish arguments in an expression.
bool skip_angle_bracketed(Cursor& input, Error& error);

// `<Type>::` or `<Type as Trait>::`, the qualified-self prefix of a path: the type goes to
// `self_ty`, the trait's segments (none for `<Type>::`) to `trait_path`.
bool parse_qself(Cursor& input, unsigned depth, Type& self_ty, Path& trait_path, Error& error);

// `for<'a, 'b>` when the next token is `for`; nothing otherwise.
bool parse_bound_lifetimes(Cursor& input, Error& error);
// The bounds after `T:` or `Item:`: possibly none, joined by `+`, a trailing `+` allowed.
bool parse_param_bounds(Cursor& input, unsigned depth, Error& error);
// The bounds after `'a:`: lifetimes only, joined by `+`, a trailing `+` allowed. Any tokens
// are a valid end of the list, so it cannot fail.
void parse_lifetime_bounds(Cursor& input);

}  // namespace faultmark::syn::detail
