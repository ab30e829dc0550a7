// Outer attributes: `#[path]`, `#[path(...)]` (any delimiter) and `#[path = value]`.
#pragma once

#include "../base/str_view.hpp"

#include "../base/vec.hpp"
#include "cursor.hpp"

namespace faultmark::syn {

enum class AttrStyle : unsigned char { Path, List, NameValue };

struct Attribute {
  tok::Range tokens;  // `#` through the bracket group
  tok::Range path;    // the path inside the brackets
  AttrStyle style = AttrStyle::Path;
  const tok::Token* args = nullptr;  // List: the Open token of the argument group
  const tok::Token* eq = nullptr;    // NameValue: the `=` token
  tok::Range value;                  // NameValue: the tokens after `=`

  // The path's identifier when the path is one plain identifier (no leading `::`, one
  // segment, no arguments); nullptr otherwise.
  const tok::Token* ident() const;
  bool path_is(StrView name) const;
  // List: a cursor over the argument tokens, ending at the closing delimiter's span.
  Cursor args_cursor() const;
};

// Zero or more outer attributes (`#[...]`, not `#![...]`), appended to `attrs`.
Status parse_outer(Cursor& input, Vec<Attribute>& attrs);
// The same into a fresh array.
Result<Vec<Attribute>> parse_outer(Cursor& input);

}  // namespace faultmark::syn
