// The derive input: attributes, visibility, the item keyword, name, generics and body.
//
// The lists of the body (fields, variants) are read by one comma-separated loop with no
// lookahead beyond a token or two, so an item with 100,000 variants costs one pass. An enum
// discriminant is an expression the rest of the system never reads: it is kept as the tokens up
// to the comma that ends it, where a comma inside turbofish arguments (`f::<A, B>()`) or a
// leading qualified path (`<T as Tr<A, B>>::C`) does not count.
#include "derive.hpp"

#include <utility>

#include "grammar.hpp"
#include "ident.hpp"

namespace faultmark::syn {

namespace {

bool is_restriction_word(const tok::Token& t) {
  return t.is_ident("crate") || t.is_ident("self") || t.is_ident("super");
}

// `(crate)`, `(self)`, `(super)` or `(in some::path)` after `pub`; a group of any other shape
// is not part of the visibility (`pub (u8, u8)` is a public tuple-typed field).
Result<bool> parse_restriction(const Cursor& input) {
  const tok::Token* group = input.token();
  if (group == nullptr || !group->is_open(tok::Delimiter::Parenthesis)) return false;
  Cursor inside = input.inside();
  const tok::Token* first = inside.token();
  if (first == nullptr) return false;
  if (is_restriction_word(*first) && inside.peek_tree(1) == nullptr) return true;
  if (!first->is_ident("in")) return false;
  inside.bump();
  inside.op("::");
  do {
    if (inside.any_ident() == nullptr) return inside.error("expected identifier");
  } while (inside.op("::"));
  if (!inside.eof()) return inside.error("unexpected token");
  return true;
}

// A visibility written out: `pub`, `pub(...)` or `crate`. Empty when none is.
Result<tok::Range> parse_visibility(Cursor& input) {
  Cursor start = input;
  if (input.keyword("pub")) {
    Result<bool> restricted = parse_restriction(input);
    if (!restricted) return restricted.error();
    if (*restricted) input.bump();
    return start.until(input);
  }
  const tok::Token* t = input.token();
  if (t != nullptr && t->is_ident("crate")) {
    Cursor after = input;
    after.bump();
    if (!after.peek_op("::")) {
      input = after;
      return start.until(input);
    }
  }
  return start.until(input);
}

Result<const tok::Token*> parse_name(Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr || !passes_declared_name_test(*t)) return input.error("expected identifier");
  return input.bump();
}

// Outer attributes and a visibility: how every field, variant and item starts.
Status parse_attrs_and_vis(Cursor& input, Vec<Attribute>& attrs, tok::Range& vis) {
  Result<Vec<Attribute>> read = parse_outer(input);
  if (!read) return read.error();
  attrs = std::move(*read);
  Result<tok::Range> visibility = parse_visibility(input);
  if (!visibility) return visibility.error();
  vis = *visibility;
  return ok();
}

// The elements of a group separated by commas, a trailing comma allowed, each read by
// `parse_one(inside, element)`.
template <class T, class ParseOne>
Status parse_comma_separated(Cursor& inside, Vec<T>& out, ParseOne parse_one) {
  while (!inside.eof()) {
    T element;
    Status read = parse_one(inside, element);
    if (!read) return read;
    out.push_back(std::move(element));
    if (inside.eof()) break;
    if (!inside.punct(',')) return inside.error("expected `,`");
  }
  return ok();
}

// `name: Type` in braces, `Type` in parentheses, after the field's attributes and visibility.
Status parse_field(Cursor& input, FieldsStyle style, Field& field) {
  Cursor start = input;
  if (Status head = parse_attrs_and_vis(input, field.attrs, field.vis); !head) return head;
  if (style == FieldsStyle::Named) {
    Result<const tok::Token*> name = parse_name(input);
    if (!name) return name.error();
    field.ident = *name;
    if (!detail::peek_single_colon(input)) return input.error("expected `:`");
    input.punct(':');
  }
  Result<Type> ty = parse_type(input);
  if (!ty) return ty.error();
  field.ty = std::move(*ty);
  field.tokens = start.until(input);
  return ok();
}

// `{ a: A, b: B, }` or `(A, B,)`: the group at the cursor, fields separated by commas.
Status parse_fields(Cursor& input, FieldsStyle style, Fields& fields) {
  Cursor inside;
  fields.style = style;
  fields.group = input.any_group(&inside);
  return parse_comma_separated(inside, fields.fields,
                               [style](Cursor& c, Field& field) { return parse_field(c, style, field); });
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
  if (out.empty()) return input.error("expected expression");
  return ok();
}

Status parse_variant(Cursor& input, Variant& variant) {
  Cursor start = input;
  // A visibility is accepted by the grammar (and refused later by the compiler), so read and
  // dropped.
  tok::Range vis;
  if (Status head = parse_attrs_and_vis(input, variant.attrs, vis); !head) return head;
  Result<const tok::Token*> name = parse_name(input);
  if (!name) return name.error();
  variant.ident = *name;
  const tok::Token* t = input.token();
  Status fields = ok();
  if (t != nullptr && t->is_open(tok::Delimiter::Brace)) {
    fields = parse_fields(input, FieldsStyle::Named, variant.fields);
  } else if (t != nullptr && t->is_open(tok::Delimiter::Parenthesis)) {
    fields = parse_fields(input, FieldsStyle::Unnamed, variant.fields);
  }
  if (!fields) return fields;
  if (input.punct('=')) {
    Status discriminant = parse_discriminant(input, variant.discriminant);
    if (!discriminant) return discriminant;
  }
  variant.tokens = start.until(input);
  return ok();
}

Status parse_variants(Cursor& input, Vec<Variant>& variants) {
  Cursor inside;
  if (!input.group(tok::Delimiter::Brace, &inside)) return input.error("expected curly braces");
  return parse_comma_separated(inside, variants, parse_variant);
}

bool peek_group(const Cursor& input, tok::Delimiter d) {
  const tok::Token* t = input.token();
  return t != nullptr && t->is_open(d);
}

// `where ... { }`, `where ... ;`, `{ }`, `;`, or `( ) where ... ;`.
Status parse_struct_body(Cursor& input, DeriveInput& item) {
  Result<WhereClause> clause = parse_where_clause(input);
  if (!clause) return clause.error();
  item.generics.where_clause = std::move(*clause);
  if (peek_group(input, tok::Delimiter::Brace)) return parse_fields(input, FieldsStyle::Named, item.fields);
  if (!item.generics.where_clause.present() && peek_group(input, tok::Delimiter::Parenthesis)) {
    Status fields = parse_fields(input, FieldsStyle::Unnamed, item.fields);
    if (!fields) return fields;
    Result<WhereClause> after = parse_where_clause(input);
    if (!after) return after.error();
    item.generics.where_clause = std::move(*after);
    if (!input.punct(';')) return input.error("expected `;`");
    return ok();
  }
  if (input.punct(';')) {
    item.fields.style = FieldsStyle::Unit;
    return ok();
  }
  if (item.generics.where_clause.present()) return input.error("expected curly braces or `;`");
  return input.error("expected `where`, parentheses, curly braces or `;`");
}

Status parse_braced_body(Cursor& input, DeriveInput& item) {
  Result<WhereClause> clause = parse_where_clause(input);
  if (!clause) return clause.error();
  item.generics.where_clause = std::move(*clause);
  if (item.kind == DataKind::Enum) return parse_variants(input, item.variants);
  if (!peek_group(input, tok::Delimiter::Brace)) return input.error("expected curly braces");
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
  return input.error("expected `struct`, `enum` or `union`");
}

Status parse_item(Cursor& input, DeriveInput& item) {
  if (Status head = parse_attrs_and_vis(input, item.attrs, item.vis); !head) return head;
  Status keyword = parse_item_keyword(input, item);
  if (!keyword) return keyword;
  Result<const tok::Token*> name = parse_name(input);
  if (!name) return name.error();
  item.ident = *name;
  Result<Generics> generics = parse_generics(input);
  if (!generics) return generics.error();
  item.generics = std::move(*generics);
  Status body = item.kind == DataKind::Struct ? parse_struct_body(input, item) : parse_braced_body(input, item);
  if (!body) return body;
  if (!input.eof()) return input.error("unexpected token");
  return ok();
}

}  // namespace

Result<DeriveInput> parse_derive_input(const tok::TokenStream& input) {
  Cursor c = Cursor::over(input);
  DeriveInput item;
  Status status = parse_item(c, item);
  if (!status) return status.error();
  item.tokens = input.range();
  return item;
}

}  // namespace faultmark::syn
