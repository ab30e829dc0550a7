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
// Reads a lifetime; returns the identifier after the quote, or nullptr (nothing read).
const tok::Token* parse_lifetime(Cursor& input);
// An identifier that can be a path segment: one passing the identifier test, or one of
// `self`, `Self`, `super`, `crate`.
bool is_path_segment_ident(const tok::Token& token);
// An error at the current token (at its opening delimiter for a group) or at the end span,
// with the text as given: for conditions that are not about input running out.
Error error_here(const Cursor& input, std::string_view text);

Status check_depth(const Cursor& input, unsigned depth);

Result<Type> parse_type(Cursor& input, unsigned depth);
Result<Type> parse_type_without_plus(Cursor& input, unsigned depth);

// A path in type position: optional `::`, segments with `<...>`, `::<...>` or `(...) -> R`.
Result<Path> parse_type_path(Cursor& input, unsigned depth);
// More segments appended to `path` (the cursor at a segment identifier).
Status parse_path_segments(Cursor& input, unsigned depth, Path& path);
// `<...>` or `::<...>` at the cursor.
Result<PathArguments> parse_angle_bracketed(Cursor& input, unsigned depth);

// `<Type>::` or `<Type as Trait>::`: the qualified-self prefix of a path.
struct QSelf {
  Type self_ty;
  Path trait_path;  // no segments for `<Type>::`
};
Result<QSelf> parse_qself(Cursor& input, unsigned depth);

// `for<'a, 'b>` when the next token is `for`; nothing otherwise.
Status parse_bound_lifetimes(Cursor& input);
// The bounds after `T:` or `Item:`: possibly none, joined by `+`, a trailing `+` allowed.
Status parse_param_bounds(Cursor& input, unsigned depth);
// The bounds after `'a:`: lifetimes only, joined by `+`, a trailing `+` allowed.
Status parse_lifetime_bounds(Cursor& input);

}  // namespace faultmark::syn::detail
