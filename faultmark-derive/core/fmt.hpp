// Format strings: the field shorthand of messages (`{name}`, `{0:?}`) rewritten into named
// format arguments, and the arguments the user named explicitly.
#pragma once

#include <string>
#include <vector>

#include "ast.hpp"
#include "syntax/cursor.hpp"

namespace faultmark {

struct FmtArguments {
  std::vector<std::string> named;  // identifier texts (raw ones as `r#x`), each once
  bool unnamed = false;

  bool contains(const std::string& name) const;
};

FmtArguments explicit_named_args(syn::Cursor& input);
Result<FmtArguments> try_explicit_named_args(syn::Cursor& input);
FmtArguments fallback_explicit_named_args(syn::Cursor& input);
bool is_parser_full();

// Rewrites `display` in place against the fields of its struct or variant; never fails.
void expand_shorthand(Display& display, const std::vector<Field>& fields);

}  // namespace faultmark
