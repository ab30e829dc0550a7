// Expressions. This layer's expression parser is the small kind: it does not cover the full
// expression grammar (blocks come back in their opaque verbatim form), and says so through
// the answer callers probe for.
#pragma once

#include "cursor.hpp"

namespace faultmark::syn {

enum class ExprKind : unsigned char { Block, Verbatim, Other };

// Parses one expression; a brace block is returned as Verbatim.
Result<ExprKind> parse_expr(Cursor& input);

}  // namespace faultmark::syn
