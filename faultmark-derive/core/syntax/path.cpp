// Paths and generic arguments, in types and in expressions.
//
// A segment's arguments are read in one pass with no backtracking: an argument is read as a type
// first, and only when an `=` or `:` follows a one-segment path is it turned into an associated
// binding or constraint. Re-reading from a saved cursor instead would re-read nested arguments
// once per level, which is exponential in the nesting depth. Expression paths differ from type
// paths only in needing `::` before their arguments, so both share the argument grammar here.
#include <string>
#include <utility>

#include "grammar.hpp"
#include "ident.hpp"

namespace faultmark::syn {

namespace detail {

bool peek_punct(const Cursor& input, char c) {
  const tok::Token* t = input.token();
  return t != nullptr && t->is_punct(c);
}

bool peek_single_colon(const Cursor& input) { return peek_punct(input, ':') && !input.peek_op("::"); }

bool peek_lifetime(const Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr || !t->is_punct('\'') || !t->joint()) return false;
  const tok::Token* name = input.peek_tree(1);
  return name != nullptr && name->is_ident();
}

const tok::Token* parse_lifetime(Cursor& input) {
  if (!peek_lifetime(input)) return nullptr;
  input.bump();
  return input.bump();
}

bool is_path_segment_ident(const tok::Token& token) {
  if (!token.is_ident()) return false;
  return passes_ident_test(token) || token.is_ident("self") || token.is_ident("Self") ||
         token.is_ident("super") || token.is_ident("crate");
}

Error error_here(const Cursor& input, std::string_view text) {
  const tok::Token* t = input.token();
  tok::Span at = t == nullptr ? input.end_span() : t->is_open() ? t->span_open : t->span;
  return error_at(at, std::string(text));
}

Status check_depth(const Cursor& input, unsigned depth) {
  if (depth < max_depth) return ok();
  return error_here(input, "type nesting is too deep");
}

namespace {

// `::` followed by `<`.
bool peek_turbofish(const Cursor& input) {
  if (!input.peek_op("::")) return false;
  const tok::Token* after = input.peek_tree(2);
  return after != nullptr && after->is_punct('<');
}

// The one-or-two-tree forms a const argument takes besides a bare identifier (which reads as a
// type): a literal, a negative literal, a block, `true` or `false`.
bool peek_const_value(const Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr) return false;
  if (t->is_literal() || t->is_open(tok::Delimiter::Brace) || t->is_ident("true") || t->is_ident("false")) {
    return true;
  }
  if (!t->is_punct('-')) return false;
  const tok::Token* next = input.peek_tree(1);
  return next != nullptr && next->is_literal();
}

void skip_const_value(Cursor& input) {
  if (input.punct('-')) {
    input.literal();
    return;
  }
  input.bump();
}

// The segment that an argument names when it is `Name` or `Name<...>`: the only shapes that
// may stand before `=` or `:` in an argument list.
const PathSegment* assoc_segment(const Type& ty) {
  if (ty.kind != TypeKind::Path || ty.has_qself || ty.path.leading_colon) return nullptr;
  if (ty.path.segments.size() != 1) return nullptr;
  const PathSegment& segment = ty.path.segments[0];
  if (segment.arguments.kind == ArgsKind::Parenthesized || !passes_ident_test(*segment.ident)) return nullptr;
  return &segment;
}

// `=` that is not the start of `==` or `=>`.
bool peek_single_eq(const Cursor& input) {
  return peek_punct(input, '=') && !input.peek_op("==") && !input.peek_op("=>");
}

Result<GenericArgument> parse_generic_argument(Cursor& input, unsigned depth) {
  Cursor start = input;
  GenericArgument arg;
  if (const tok::Token* lifetime = parse_lifetime(input)) {
    arg.kind = ArgKind::Lifetime;
    arg.ident = lifetime;
  } else if (peek_const_value(input)) {
    skip_const_value(input);
    arg.kind = ArgKind::Const;
  } else {
    Result<Type> ty = parse_type(input, depth + 1);
    if (!ty) return ty.error();
    const PathSegment* name = assoc_segment(*ty);
    if (name != nullptr && peek_single_eq(input)) {
      input.punct('=');
      arg.ident = name->ident;
      if (peek_const_value(input)) {
        skip_const_value(input);
        arg.kind = ArgKind::AssocConst;
      } else {
        Result<Type> value = parse_type(input, depth + 1);
        if (!value) return value.error();
        arg.kind = ArgKind::AssocType;
        arg.ty.push_back(std::move(*value));
      }
    } else if (name != nullptr && peek_single_colon(input)) {
      input.punct(':');
      arg.ident = name->ident;
      arg.kind = ArgKind::Constraint;
      Status bounds = parse_param_bounds(input, depth + 1);
      if (!bounds) return bounds.error();
    } else {
      arg.kind = ArgKind::Type;
      arg.ty.push_back(std::move(*ty));
    }
  }
  arg.tokens = start.until(input);
  return arg;
}

// `(A, B) -> R` after a segment such as `Fn`.
Result<PathArguments> parse_parenthesized(Cursor& input, unsigned depth) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Parenthesis, &inside);
  while (!inside.eof()) {
    Result<Type> ty = parse_type(inside, depth + 1);
    if (!ty) return ty.error();
    if (inside.eof()) break;
    if (!inside.punct(',')) return inside.error("expected `,`");
  }
  if (input.op("->")) {
    Result<Type> output = parse_type_without_plus(input, depth + 1);
    if (!output) return output.error();
  }
  PathArguments args;
  args.kind = ArgsKind::Parenthesized;
  args.tokens = start.until(input);
  return args;
}

}  // namespace

Result<PathArguments> parse_angle_bracketed(Cursor& input, unsigned depth) {
  Cursor start = input;
  PathArguments args;
  args.kind = ArgsKind::AngleBracketed;
  input.op("::");
  if (!input.punct('<')) return input.error("expected `<`");
  while (!peek_punct(input, '>')) {
    Result<GenericArgument> arg = parse_generic_argument(input, depth);
    if (!arg) return arg.error();
    args.args.push_back(std::move(*arg));
    if (input.punct(',')) continue;
    if (!peek_punct(input, '>')) return input.error("expected `,` or `>`");
  }
  // Only the one character: the `>` of a `>>` or `>=` leaves the rest to the enclosing grammar.
  input.punct('>');
  args.tokens = start.until(input);
  return args;
}

Status parse_path_segments(Cursor& input, unsigned depth, Path& path) {
  for (;;) {
    const tok::Token* t = input.token();
    if (t == nullptr || !is_path_segment_ident(*t)) return input.error("expected identifier");
    PathSegment segment;
    segment.ident = input.bump();
    const tok::Token* next = input.token();
    if (peek_turbofish(input) || (next != nullptr && next->is_punct('<'))) {
      Result<PathArguments> args = parse_angle_bracketed(input, depth);
      if (!args) return args.error();
      segment.arguments = std::move(*args);
    } else if (next != nullptr && next->is_open(tok::Delimiter::Parenthesis)) {
      Result<PathArguments> args = parse_parenthesized(input, depth);
      if (!args) return args.error();
      segment.arguments = std::move(*args);
    }
    path.segments.push_back(std::move(segment));
    if (!input.op("::")) return ok();
  }
}

Result<Path> parse_type_path(Cursor& input, unsigned depth) {
  Cursor start = input;
  Path path;
  path.leading_colon = input.op("::");
  Status segments = parse_path_segments(input, depth, path);
  if (!segments) return segments.error();
  path.tokens = start.until(input);
  return path;
}

Result<QSelf> parse_qself(Cursor& input, unsigned depth) {
  if (!input.punct('<')) return input.error("expected `<`");
  Result<Type> self_ty = parse_type(input, depth + 1);
  if (!self_ty) return self_ty.error();
  QSelf qself;
  qself.self_ty = std::move(*self_ty);
  if (input.keyword("as")) {
    Result<Path> trait_path = parse_type_path(input, depth);
    if (!trait_path) return trait_path.error();
    qself.trait_path = std::move(*trait_path);
  }
  if (!input.punct('>')) return input.error("expected `>`");
  if (!input.op("::")) return input.error("expected `::`");
  return qself;
}

}  // namespace detail

const tok::Token* Path::get_ident() const {
  if (leading_colon || segments.size() != 1) return nullptr;
  if (segments[0].arguments.kind != ArgsKind::None) return nullptr;
  return segments[0].ident;
}

Status parse_expr_path(Cursor& input) {
  Cursor c = input;
  c.op("::");
  if (detail::peek_punct(c, '<')) {
    Result<detail::QSelf> qself = detail::parse_qself(c, 0);
    if (!qself) return qself.error();
  }
  for (;;) {
    const tok::Token* t = c.token();
    if (t == nullptr || !detail::is_path_segment_ident(*t)) return c.error("expected identifier");
    c.bump();
    if (detail::peek_turbofish(c)) {
      Result<PathArguments> args = detail::parse_angle_bracketed(c, 0);
      if (!args) return args.error();
    }
    if (!c.op("::")) break;
  }
  input = c;
  return ok();
}

Status parse_turbofish(Cursor& input) {
  if (!input.peek_op("::")) return ok();
  Cursor c = input;
  if (!detail::peek_turbofish(c)) {
    c.op("::");
    return c.error("expected `<`");
  }
  Result<PathArguments> args = detail::parse_angle_bracketed(c, 0);
  if (!args) return args.error();
  input = c;
  return ok();
}

void to_tokens(const Path& path, tok::TokenStream& out) { out.append(path.tokens); }

}  // namespace faultmark::syn
