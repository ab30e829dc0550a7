// Expressions, the small kind.
//
// The derive never needs to understand an expression: the format-argument reader steps over
// them with its own scanner, and asks this parser only whether it is the full kind (it probes
// with a block holding an item). So this parser reads a single operand (a literal, a path, or
// a delimited group) and hands back a brace block in its opaque verbatim form; it reads no
// operators. A caller that needs whole expressions must use the scanner.
#include "expr.hpp"

#include "../base/move.hpp"

#include "grammar.hpp"
#include "ty.hpp"

namespace faultmark::syn {

Result<ExprKind> parse_expr(Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr) return input.error("expected expression");
  if (t->is_open(tok::Delimiter::Brace)) {
    input.bump();
    return ExprKind::Verbatim;
  }
  if (t->is_open()) {
    input.bump();
    return ExprKind::Other;
  }
  if (const unsigned trees = peek_literal_operand(input)) {
    for (unsigned i = 0; i < trees; ++i) input.bump();
    return ExprKind::Other;
  }
  if (input.peek_op("::") || detail::peek_punct(input, '<') || detail::is_path_segment_ident(*t)) {
    Status path = parse_expr_path(input);
    if (!path) return move(path.error());
    return ExprKind::Other;
  }
  return input.error("expected expression");
}

}  // namespace faultmark::syn
