// Paths and generic arguments, in types and in expressions.
//
// A segment's arguments are read in one pass with no backtracking: an argument is read as a type
// first, and only when an `=` or `:` follows a one-segment path is it turned into an associated
// binding or constraint. Re-reading from a saved cursor instead would re-read nested arguments
// once per level, which is exponential in the nesting depth. Expression paths differ from type
// paths only in needing `::` before their arguments, so both share the argument grammar here.

#include "../base/move.hpp"
#include "../base/str.hpp"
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

bool is_one_of(const tok::Token* t, StrView words) {
  if (t == nullptr || !t->is_ident() || t->is_raw()) return false;
  for (;;) {
    std::size_t space = words.find(' ');
    if (words.substr(0, space) == t->text) return true;
    if (space == StrView::npos) return false;
    words.remove_prefix(space + 1);
  }
}

bool is_path_keyword(const tok::Token& token) { return is_one_of(&token, "self Self super crate"); }

bool is_path_segment_ident(const tok::Token& token) {
  if (!token.is_ident()) return false;
  return passes_ident_test(token) || is_path_keyword(token);
}

Error error_here(const Cursor& input, StrView text) {
  const tok::Token* t = input.token();
  tok::Span at = t == nullptr ? input.end_span() : t->report_span();
  return error_at(at, Str(text));
}

bool fail(const Cursor& input, StrView expected, Error& error) {
  error = input.error(expected);
  return false;
}

bool parse_list_separator(Cursor& input, Error& error) {
  if (input.punct(',') || peek_punct(input, '>')) return true;
  return fail(input, "expected `,` or `>`", error);
}

namespace {
constexpr StrView too_deep = "type nesting is too deep";
bool is_too_deep(const Error& error) { return error.messages.front().text == too_deep; }
}  // namespace

bool check_depth(const Cursor& input, unsigned depth, Error& error) {
  if (depth < max_depth) return true;
  error = error_here(input, too_deep);
  return false;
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
  return t != nullptr && (t->is_open(tok::Delimiter::Brace) || peek_literal_operand(input) != 0);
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

// After `Name =` or `Name:`: the value of an associated binding, or a constraint's bounds.
bool parse_assoc_rest(Cursor& input, unsigned depth, GenericArgument& arg, Error& error) {
  arg.ident = arg.ty[0].path.segments[0].ident;
  arg.ty.clear();
  if (input.punct(':')) {
    arg.kind = ArgKind::Constraint;
    return parse_param_bounds(input, depth + 1, error);
  }
  input.punct('=');
  if (peek_const_value(input)) {
    skip_const_value(input);
    arg.kind = ArgKind::AssocConst;
    return true;
  }
  arg.kind = ArgKind::AssocType;
  arg.ty.emplace_back();
  return parse_type(input, depth + 1, arg.ty.back(), error);
}

[[gnu::noinline]] bool parse_generic_argument(Cursor& input, unsigned depth, GenericArgument& arg, Error& error) {
  Cursor start = input;
  if (const tok::Token* lifetime = parse_lifetime(input)) {
    arg.kind = ArgKind::Lifetime;
    arg.ident = lifetime;
  } else if (peek_const_value(input)) {
    skip_const_value(input);
    arg.kind = ArgKind::Const;
  } else {
    arg.kind = ArgKind::Type;
    arg.ty.emplace_back();
    Cursor trial = input;
    bool ty = parse_type(trial, depth + 1, arg.ty.back(), error);
    const tok::Token* t = input.tree();
    if (!ty && t != nullptr && t->is_open(tok::Delimiter::None) && !is_too_deep(error)) {
      // A macro's `$n:expr` forwarded as a const argument: one opaque tree.
      input.bump_tree();
      arg.kind = ArgKind::Const;
      arg.ty.clear();
      arg.tokens = start.until(input);
      return true;
    }
    if (!ty) return false;
    input = trial;
    if (assoc_segment(arg.ty[0]) != nullptr && (peek_single_eq(input) || peek_single_colon(input))) {
      if (!parse_assoc_rest(input, depth, arg, error)) return false;
    }
  }
  arg.tokens = start.until(input);
  return true;
}

// `(A, B) -> R` after a segment such as `Fn`. The types are checked, not kept.
[[gnu::noinline]] bool parse_parenthesized(Cursor& input, unsigned depth, PathArguments& out, Error& error) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Parenthesis, &inside);
  while (!inside.eof()) {
    Type ty;
    if (!parse_type(inside, depth + 1, ty, error)) return false;
    if (inside.eof()) break;
    if (!inside.punct(',')) return fail(inside, "expected `,`", error);
  }
  if (input.op("->")) {
    Type output;
    if (!parse_type_without_plus(input, depth + 1, output, error)) return false;
  }
  out.kind = ArgsKind::Parenthesized;
  out.tokens = start.until(input);
  return true;
}

// A segment's `<...>`, `::<...>` or `(...) -> R`, when one follows.
bool parse_segment_arguments(Cursor& input, unsigned depth, PathArguments& out, Error& error) {
  if (peek_turbofish(input) || peek_punct(input, '<')) return parse_angle_bracketed(input, depth, out, error);
  const tok::Token* next = input.token();
  if (next != nullptr && next->is_open(tok::Delimiter::Parenthesis))
    return parse_parenthesized(input, depth, out, error);
  return true;
}

}  // namespace

bool skip_angle_bracketed(Cursor& input, Error& error) {
  PathArguments args;
  return parse_angle_bracketed(input, 0, args, error);
}

bool parse_angle_bracketed(Cursor& input, unsigned depth, PathArguments& out, Error& error) {
  Cursor start = input;
  out.kind = ArgsKind::AngleBracketed;
  input.op("::");
  if (!input.punct('<')) return fail(input, "expected `<`", error);
  while (!peek_punct(input, '>')) {
    out.args.emplace_back();
    if (!parse_generic_argument(input, depth, out.args.back(), error)) return false;
    if (!parse_list_separator(input, error)) return false;
  }
  // Only the one character: the `>` of a `>>` or `>=` leaves the rest to the enclosing grammar.
  input.punct('>');
  out.tokens = start.until(input);
  return true;
}

bool parse_path_segments(Cursor& input, unsigned depth, Path& path, Error& error) {
  for (;;) {
    const tok::Token* t = input.token();
    if (t == nullptr || !is_path_segment_ident(*t)) return fail(input, "expected identifier", error);
    path.segments.emplace_back();
    PathSegment& segment = path.segments.back();
    segment.ident = input.bump();
    if (!parse_segment_arguments(input, depth, segment.arguments, error)) return false;
    if (!input.op("::")) return true;
  }
}

bool parse_type_path(Cursor& input, unsigned depth, Path& out, Error& error) {
  Cursor start = input;
  out.leading_colon = input.op("::");
  if (!parse_path_segments(input, depth, out, error)) return false;
  out.tokens = start.until(input);
  return true;
}

bool parse_qself(Cursor& input, unsigned depth, Type& self_ty, Path& trait_path, Error& error) {
  if (!input.punct('<')) return fail(input, "expected `<`", error);
  if (!parse_type(input, depth + 1, self_ty, error)) return false;
  if (input.keyword("as")) {
    if (!parse_type_path(input, depth, trait_path, error)) return false;
  }
  if (!input.punct('>')) return fail(input, "expected `>`", error);
  if (!input.op("::")) return fail(input, "expected `::`", error);
  return true;
}

}  // namespace detail

const tok::Token* Path::get_ident() const {
  if (leading_colon || segments.size() != 1) return nullptr;
  if (segments[0].arguments.kind != ArgsKind::None) return nullptr;
  return segments[0].ident;
}

namespace {

bool read_expr_path(Cursor& input, Error& error) {
  input.op("::");
  if (detail::peek_punct(input, '<')) {
    Type self_ty;
    Path trait_path;
    if (!detail::parse_qself(input, 0, self_ty, trait_path, error)) return false;
  }
  for (;;) {
    const tok::Token* t = input.token();
    if (t == nullptr || !detail::is_path_segment_ident(*t)) return detail::fail(input, "expected identifier", error);
    input.bump();
    if (detail::peek_turbofish(input) && !detail::skip_angle_bracketed(input, error)) return false;
    if (!input.op("::")) return true;
  }
}

bool read_turbofish(Cursor& input, Error& error) {
  if (!input.peek_op("::")) return true;
  if (!detail::peek_turbofish(input)) {
    input.op("::");
    return detail::fail(input, "expected `<`", error);
  }
  return detail::skip_angle_bracketed(input, error);
}

// Commits the cursor only when `read` succeeds.
Status read_committed(Cursor& input, bool (*read)(Cursor&, Error&)) {
  Cursor c = input;
  Error error;
  if (!read(c, error)) return error;
  input = c;
  return ok();
}

}  // namespace

Status parse_expr_path(Cursor& input) { return read_committed(input, read_expr_path); }

Status parse_turbofish(Cursor& input) { return read_committed(input, read_turbofish); }

}  // namespace faultmark::syn
