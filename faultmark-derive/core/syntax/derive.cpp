// The derive input: attributes, visibility, the item keyword, name, generics and body.
//
// The lists of the body (fields, variants) are each read by one comma-separated loop with no
// lookahead beyond a token or two, so an item with 100,000 variants costs one pass; every
// element is parsed in place, at the end of its list. An enum discriminant is an expression the
// rest of the system never reads: it is kept as the tokens up to the comma that ends it, where a
// comma inside turbofish arguments (`f::<A, B>()`) or a leading qualified path
// (`<T as Tr<A, B>>::C`) does not count.
#include "derive.hpp"

#include "../base/move.hpp"
#include "grammar.hpp"
#include "ident.hpp"

namespace faultmark::syn {

namespace {

// `input.error(expected)` as a failed status.
Status syntax_error(const Cursor& input, const char* expected) { return input.error(expected); }

bool is_restriction_word(const tok::Token& t) {
  return t.is_ident("crate") || t.is_ident("self") || t.is_ident("super");
}

// Sets `restricted` for `(crate)`, `(self)`, `(super)` or `(in some::path)` after `pub`; a group
// of any other shape is not part of the visibility (`pub (u8, u8)` is a public tuple-typed field).
Status parse_restriction(const Cursor& input, bool& restricted) {
  const tok::Token* group = input.token();
  if (group == nullptr || !group->is_open(tok::Delimiter::Parenthesis)) return ok();
  Cursor inside = input.inside();
  const tok::Token* first = inside.token();
  if (first == nullptr) return ok();
  if (is_restriction_word(*first) && inside.peek_tree(1) == nullptr) {
    restricted = true;
    return ok();
  }
  if (!first->is_ident("in")) return ok();
  inside.bump();
  inside.op("::");
  do {
    if (inside.any_ident() == nullptr) return syntax_error(inside, "expected identifier");
  } while (inside.op("::"));
  if (!inside.eof()) return syntax_error(inside, "unexpected token");
  restricted = true;
  return ok();
}

// A visibility written out: `pub`, `pub(...)` or `crate`. Empty when none is.
Status parse_visibility(Cursor& input, tok::Range& vis) {
  Cursor start = input;
  if (input.keyword("pub")) {
    bool restricted = false;
    Status restriction = parse_restriction(input, restricted);
    if (!restriction) return restriction;
    if (restricted) input.bump();
  } else if (const tok::Token* t = input.token(); t != nullptr && t->is_ident("crate")) {
    Cursor after = input;
    after.bump();
    if (!after.peek_op("::")) input = after;
  }
  vis = start.until(input);
  return ok();
}

Status parse_name(Cursor& input, const tok::Token*& name) {
  const tok::Token* t = input.token();
  if (t == nullptr || !passes_declared_name_test(*t)) return syntax_error(input, "expected identifier");
  name = input.bump();
  return ok();
}

// Outer attributes and a visibility: how every field, variant and item starts.
Status parse_attrs_and_vis(Cursor& input, Vec<Attribute>& attrs, tok::Range& vis) {
  Status read = parse_outer(input, attrs);
  if (!read) return read;
  return parse_visibility(input, vis);
}

// What follows an element of a comma-separated group: its end, or a comma (a trailing one
// allowed).
Status parse_separator(Cursor& inside) {
  if (inside.eof() || inside.punct(',')) return ok();
  return syntax_error(inside, "expected `,`");
}

// `name: Type` in braces, `Type` in parentheses, after the field's attributes and visibility.
Status parse_field(Cursor& input, FieldsStyle style, Field& field) {
  Cursor start = input;
  Status head = parse_attrs_and_vis(input, field.attrs, field.vis);
  if (!head) return head;
  if (style == FieldsStyle::Named) {
    Status name = parse_name(input, field.ident);
    if (!name) return name;
    if (!detail::peek_single_colon(input)) return syntax_error(input, "expected `:`");
    input.punct(':');
  }
  Error error;
  const bool typed = detail::parse_type(input, 0, field.ty, error);
  field.tokens = start.until(input);
  if (!typed) return error;
  return ok();
}

// `{ a: A, b: B, }` or `(A, B,)`: the group at the cursor, fields separated by commas.
Status parse_fields(Cursor& input, FieldsStyle style, Fields& fields) {
  Cursor inside;
  fields.style = style;
  fields.group = input.any_group(&inside);
  while (!inside.eof()) {
    Status field = parse_field(inside, style, fields.fields.emplace_back());
    if (!field) return field;
    Status separator = parse_separator(inside);
    if (!separator) return separator;
  }
  return ok();
}

// The expression after `=`, up to the comma that ends the variant.
Status parse_discriminant(Cursor& input, tok::Range& out) {
  Cursor start = input;
  if (detail::peek_punct(input, '<')) {
    Status path = parse_expr_path(input);
    if (!path) return path;
  }
  while (!input.eof() && !detail::peek_punct(input, ',')) {
    const tok::Token* after = input.peek_tree(2);
    if (input.peek_op("::") && after != nullptr && after->is_punct('<')) {
      Status turbofish = parse_turbofish(input);
      if (!turbofish) return turbofish;
      continue;
    }
    input.bump();
  }
  out = start.until(input);
  if (out.empty()) return syntax_error(input, "expected expression");
  return ok();
}

bool peek_group(const Cursor& input, tok::Delimiter d) {
  const tok::Token* t = input.token();
  return t != nullptr && t->is_open(d);
}

Status parse_variant(Cursor& input, Variant& variant) {
  Cursor start = input;
  // A visibility is accepted by the grammar (and refused later by the compiler), so read and
  // dropped.
  tok::Range vis;
  Status status = parse_attrs_and_vis(input, variant.attrs, vis);
  if (status) status = parse_name(input, variant.ident);
  if (status && peek_group(input, tok::Delimiter::Brace)) {
    status = parse_fields(input, FieldsStyle::Named, variant.fields);
  } else if (status && peek_group(input, tok::Delimiter::Parenthesis)) {
    status = parse_fields(input, FieldsStyle::Unnamed, variant.fields);
  }
  if (status && input.punct('=')) status = parse_discriminant(input, variant.discriminant);
  variant.tokens = start.until(input);
  return status;
}

Status parse_variants(Cursor& input, Vec<Variant>& variants) {
  Cursor inside;
  if (!input.group(tok::Delimiter::Brace, &inside)) return syntax_error(input, "expected curly braces");
  while (!inside.eof()) {
    Status variant = parse_variant(inside, variants.emplace_back());
    if (!variant) return variant;
    Status separator = parse_separator(inside);
    if (!separator) return separator;
  }
  return ok();
}

// A where clause, when there is one, into the item's generics.
Status parse_item_where_clause(Cursor& input, DeriveInput& item) {
  Result<WhereClause> clause = parse_where_clause(input);
  if (!clause) return move(clause.error());
  item.generics.where_clause = move(*clause);
  return ok();
}

// `where ... { }`, `where ... ;`, `{ }`, `;`, or `( ) where ... ;`.
Status parse_struct_body(Cursor& input, DeriveInput& item) {
  Status clause = parse_item_where_clause(input, item);
  if (!clause) return clause;
  if (peek_group(input, tok::Delimiter::Brace)) return parse_fields(input, FieldsStyle::Named, item.fields);
  if (!item.generics.where_clause.present() && peek_group(input, tok::Delimiter::Parenthesis)) {
    Status status = parse_fields(input, FieldsStyle::Unnamed, item.fields);
    if (status) status = parse_item_where_clause(input, item);
    if (status && !input.punct(';')) return syntax_error(input, "expected `;`");
    return status;
  }
  if (input.punct(';')) {
    item.fields.style = FieldsStyle::Unit;
    return ok();
  }
  if (item.generics.where_clause.present()) return syntax_error(input, "expected curly braces or `;`");
  return syntax_error(input, "expected `where`, parentheses, curly braces or `;`");
}

Status parse_braced_body(Cursor& input, DeriveInput& item) {
  Status clause = parse_item_where_clause(input, item);
  if (!clause) return clause;
  if (item.kind == DataKind::Enum) return parse_variants(input, item.variants);
  if (!peek_group(input, tok::Delimiter::Brace)) return syntax_error(input, "expected curly braces");
  return parse_fields(input, FieldsStyle::Named, item.fields);
}

Status parse_item_keyword(Cursor& input, DeriveInput& item) {
  if ((item.keyword = input.keyword("struct")) != nullptr) {
    item.kind = DataKind::Struct;
    return ok();
  }
  if ((item.keyword = input.keyword("enum")) != nullptr) {
    item.kind = DataKind::Enum;
    return ok();
  }
  // `union` is a keyword only in front of the item's name.
  const tok::Token* t = input.token();
  const tok::Token* next = input.peek_tree(1);
  if (t != nullptr && t->is_ident("union") && next != nullptr && next->is_ident()) {
    item.keyword = input.bump();
    item.kind = DataKind::Union;
    return ok();
  }
  return syntax_error(input, "expected `struct`, `enum` or `union`");
}

Status parse_item(Cursor& input, DeriveInput& item) {
  Status status = parse_attrs_and_vis(input, item.attrs, item.vis);
  if (status) status = parse_item_keyword(input, item);
  if (status) status = parse_name(input, item.ident);
  if (!status) return status;
  Result<Generics> generics = parse_generics(input);
  if (!generics) return move(generics.error());
  item.generics = move(*generics);
  status = item.kind == DataKind::Struct ? parse_struct_body(input, item) : parse_braced_body(input, item);
  if (status && !input.eof()) return syntax_error(input, "unexpected token");
  return status;
}

}  // namespace

Result<DeriveInput> parse_derive_input(const tok::TokenStream& input) {
  Cursor c = Cursor::over(input);
  DeriveInput item;
  Status status = parse_item(c, item);
  if (!status) return move(status.error());
  item.tokens = input.range();
  return item;
}

}  // namespace faultmark::syn
