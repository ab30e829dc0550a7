// Generic parameters, where clauses, and their split for an impl header.
//
// A parameter records three nested ranges of its own tokens (the whole, the head without its
// default, and the name), so the three impl-header forms are copies of input tokens with the
// input's spans; only the commas between parameters and the reordering of lifetimes first are
// new. The delimiters come from the input's `<` and `>`, with their spacing set for what now
// follows them: a copied Joint `>` (as in `S<T>;`) would otherwise glue to the next token.
#include "generics.hpp"

#include "grammar.hpp"
#include "ident.hpp"

namespace faultmark::syn {

namespace {

// A const parameter's default: a literal, a negative literal, a block, `true`/`false`, or a path.
bool parse_const_default(Cursor& input, Error& error) {
  const tok::Token* t = input.token();
  if (t == nullptr) return detail::fail(input, "expected const argument", error);
  if (t->is_open(tok::Delimiter::Brace) || peek_literal_operand(input) == 1) {
    input.bump();
    return true;
  }
  if (input.punct('-')) {
    if (input.literal() == nullptr) return detail::fail(input, "expected literal", error);
    return true;
  }
  if (input.peek_op("::") || detail::is_path_segment_ident(*t)) {
    Path path;
    return detail::parse_type_path(input, 0, path, error);
  }
  return detail::fail(input, "expected const argument", error);
}

// The parameter forms fill `param`, whose tokens begin at `start` (its attributes).
bool parse_lifetime_param(Cursor& input, const Cursor& start, GenericParam& param) {
  param.kind = ParamKind::Lifetime;
  Cursor name = input;
  param.ident = detail::parse_lifetime(input);
  param.name = name.until(input);
  if (detail::peek_single_colon(input)) {
    input.punct(':');
    detail::parse_lifetime_bounds(input);
  }
  param.head = start.until(input);
  param.tokens = param.head;
  return true;
}

bool parse_const_param(Cursor& input, const Cursor& start, GenericParam& param, Error& error) {
  param.kind = ParamKind::Const;
  input.keyword("const");
  Cursor name = input;
  const tok::Token* ident = input.token();
  if (ident == nullptr || !passes_ident_test(*ident)) return detail::fail(input, "expected identifier", error);
  param.ident = input.bump();
  param.name = name.until(input);
  if (!detail::peek_single_colon(input)) return detail::fail(input, "expected `:`", error);
  input.punct(':');
  Type ty;
  if (!detail::parse_type(input, 0, ty, error)) return false;
  param.head = start.until(input);
  if (input.punct('=')) {
    Cursor value = input;
    if (!parse_const_default(input, error)) return false;
    param.default_value = value.until(input);
  }
  param.tokens = start.until(input);
  return true;
}

bool parse_type_param(Cursor& input, const Cursor& start, GenericParam& param, Error& error) {
  param.kind = ParamKind::Type;
  Cursor name = input;
  param.ident = input.bump();
  param.name = name.until(input);
  if (detail::peek_single_colon(input)) {
    input.punct(':');
    if (!detail::parse_param_bounds(input, 0, error)) return false;
  }
  param.head = start.until(input);
  if (input.punct('=')) {
    Cursor value = input;
    Type ty;
    if (!detail::parse_type(input, 0, ty, error)) return false;
    param.default_value = value.until(input);
  }
  param.tokens = start.until(input);
  return true;
}

bool parse_param(Cursor& input, GenericParam& param, Error& error) {
  Cursor start = input;
  if (!detail::skip_outer_attributes(input, error)) return false;
  if (detail::peek_lifetime(input)) return parse_lifetime_param(input, start, param);
  const tok::Token* t = input.token();
  if (t != nullptr && t->is_ident("const")) return parse_const_param(input, start, param, error);
  if (t != nullptr && passes_ident_test(*t)) return parse_type_param(input, start, param, error);
  return detail::fail(input, "expected lifetime, identifier or `const`", error);
}

// `where 'a: 'b + 'c` or `where [for<...>] Type: Bounds`.
bool parse_predicate(Cursor& input, Error& error) {
  if (detail::parse_lifetime(input) != nullptr) {
    if (!detail::peek_single_colon(input)) return detail::fail(input, "expected `:`", error);
    input.punct(':');
    detail::parse_lifetime_bounds(input);
    return true;
  }
  if (!detail::parse_bound_lifetimes(input, error)) return false;
  Type ty;
  if (!detail::parse_type(input, 0, ty, error)) return false;
  if (!detail::peek_single_colon(input)) return detail::fail(input, "expected `:`", error);
  input.punct(':');
  return detail::parse_param_bounds(input, 0, error);
}

bool at_where_end(const Cursor& input) {
  const tok::Token* t = input.token();
  return t == nullptr || t->is_open(tok::Delimiter::Brace) || t->is_punct(';');
}

// A copy of an input delimiter of the generics, with the spacing its new neighbour needs.
void push_delimiter(tok::TokenStream& out, const tok::Token& delimiter) {
  tok::Token copy = delimiter;
  copy.set_spacing(tok::Spacing::Alone);
  out.push(copy);
}

// `<` + lifetimes' pieces, then the others' pieces in declared order, separated by commas + `>`.
void print_params(tok::TokenStream& out, const Generics& generics, tok::Range GenericParam::*piece) {
  if (generics.params.empty()) return;
  const tok::Token& open = *generics.tokens.begin;
  const tok::Token& close = *(generics.tokens.end - 1);
  push_delimiter(out, open);
  std::size_t open_index = out.size() - 1;
  bool first = true;
  for (int lifetimes = 1; lifetimes >= 0; --lifetimes) {
    for (const GenericParam& param : generics.params) {
      if ((param.kind == ParamKind::Lifetime) != (lifetimes == 1)) continue;
      if (!first) out.push_comma();
      first = false;
      out.append(param.*piece);
    }
  }
  push_delimiter(out, close);
  // Spaced as a compiler would hand it over: Joint before punctuation (`<#[attr]`), though
  // not before the quote of a lifetime.
  const tok::Token& next = out.tokens[open_index + 1];
  if (next.is_punct() && !next.is_punct('\'')) {
    out.tokens[open_index].set_spacing(tok::Spacing::Joint);
  }
}

}  // namespace

bool Generics::has_type_params() const {
  for (const GenericParam& param : params) {
    if (param.kind == ParamKind::Type) return true;
  }
  return false;
}

Result<Generics> parse_generics(Cursor& input) {
  Generics generics;
  if (!detail::peek_punct(input, '<')) return generics;
  Cursor c = input;
  c.punct('<');
  Error error;
  while (!detail::peek_punct(c, '>')) {
    generics.params.emplace_back();
    if (!parse_param(c, generics.params.back(), error) || !detail::parse_list_separator(c, error)) return error;
  }
  c.punct('>');
  generics.tokens = input.until(c);
  input = c;
  return generics;
}

Result<WhereClause> parse_where_clause(Cursor& input) {
  WhereClause clause;
  Cursor c = input;
  clause.where_token = c.keyword("where");
  if (clause.where_token == nullptr) return clause;
  Error error;
  while (!at_where_end(c)) {
    Cursor start = c;
    if (!parse_predicate(c, error)) return error;
    clause.predicates.push_back(start.until(c));
    clause.trailing_comma = c.punct(',') != nullptr;
    if (!clause.trailing_comma) break;
  }
  clause.tokens = input.until(c);
  input = c;
  return clause;
}

SplitGenerics split_for_impl(const Generics& generics) {
  SplitGenerics split;
  print_params(split.impl_generics, generics, &GenericParam::head);
  print_params(split.ty_generics, generics, &GenericParam::name);
  const WhereClause& clause = generics.where_clause;
  if (clause.present() && !clause.predicates.empty()) split.where_clause.append(clause.tokens);
  return split;
}

}  // namespace faultmark::syn
