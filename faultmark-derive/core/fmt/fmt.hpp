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

  bool contains(const Str& name) const;
  // Adds `name` unless it is already there; false when it was.
  bool insert(Str name);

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

}  // namespace faultmark
