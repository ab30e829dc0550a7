// Format strings: the field shorthand of messages (`{name}`, `{0:?}`) rewritten into named
// format arguments, and the arguments the user named explicitly.
//
// A message may hold 100,000 placeholders and its type 100,000 fields, so every lookup on the way
// (is this name already an argument? which field is `{x}`?) is a hash lookup, not a scan.
#pragma once

#include <cstddef>

#include "../base/str.hpp"
#include "../base/str_view.hpp"
#include "../base/text_index.hpp"
#include "../base/vec.hpp"
#include "../model/ast.hpp"
#include "../syntax/cursor.hpp"

namespace faultmark {

struct FmtArguments {
  Vec<Str> named;  // identifier texts (raw ones as `r#x`), each once
  bool unnamed = false;
  // Set by the precise pass, which steps over each argument whole: every argument's value in
  // order (named ones too, as the formatting macro counts them), and for each name in `named`
  // its argument's position. The heuristic pass knows no values.
  bool listed = false;
  Vec<tok::Range> values;
  Vec<std::size_t> named_positions;

  bool contains(const Str& name) const;
  // Adds `name` unless it is already there; false when it was.
  bool insert(Str name);
  // The value given to `name`, or nullptr (also when the values are not listed).
  const tok::Range* value_of(const Str& name) const;

 private:
  TextIndex index_;
};

FmtArguments explicit_named_args(syn::Cursor& input);
// The precise pass, collecting into `out` (which holds a part of the names when it fails).
Status try_explicit_named_args(syn::Cursor& input, FmtArguments& out);
FmtArguments fallback_explicit_named_args(syn::Cursor& input);
bool is_parser_full();

// Rewrites `display` in place against the fields of its struct or variant; never fails.
void expand_shorthand(Display& display, const Vec<Field>& fields);

// The mistakes of a message, before it is rewritten, that the derive can name better than the
// compiler: a placeholder that displays `self` inside its own Display (which recurses forever),
// a shorthand naming no field, and a `{N}` that is neither a field nor an argument. `owner` is
// how the message's type reads in them (`Config`, `Enum::Variant`). The first one found is the
// error; a message the rewrite would leave as written past some point is checked up to there.
Status check_message(const Display& display, const Vec<Field>& fields, StrView owner);

// `check_message`, then `expand_shorthand` when it passed: what the model's build runs on each
// message once its fields are known (`Input::CompleteMessage`).
Status complete_message(Display& display, const Vec<Field>& fields, StrView owner);

}  // namespace faultmark
