// Outer attributes.
//
// The arguments of an attribute are kept as the token range they were written as: their
// grammar belongs to whoever reads the attribute, so this layer only finds the path and the
// shape (bare path, delimited list, `= value`). A list is one group, so reading an attribute
// never descends into its arguments.
#include "attr.hpp"

#include "grammar.hpp"

namespace faultmark::syn {

namespace {

bool peek_outer_attribute(const Cursor& input) {
  const tok::Token* hash = input.token();
  const tok::Token* body = input.peek_tree(1);
  return hash != nullptr && hash->is_punct('#') && body != nullptr && body->is_open(tok::Delimiter::Bracket);
}

// `a`, `::a::b`: identifiers of any kind (`#[crate::x]`, `#[unsafe(...)]`), no arguments.
Status parse_attr_path(Cursor& meta) {
  meta.op("::");
  do {
    if (meta.any_ident() == nullptr) return meta.error("expected identifier");
  } while (meta.op("::"));
  return ok();
}

Status parse_meta(Cursor& meta, Attribute& attr) {
  Cursor path_start = meta;
  Status path = parse_attr_path(meta);
  if (!path) return path;
  attr.path = path_start.until(meta);
  const tok::Token* t = meta.token();
  if (t == nullptr) {
    attr.style = AttrStyle::Path;
    return ok();
  }
  if (t->is_open()) {
    attr.style = AttrStyle::List;
    attr.args = meta.bump();
    if (!meta.eof()) return meta.error("unexpected token");
    return ok();
  }
  if (t->is_punct('=')) {
    attr.style = AttrStyle::NameValue;
    attr.eq = meta.bump();
    if (meta.eof()) return meta.error("expected expression");
    attr.value = meta.rest();
    return ok();
  }
  return meta.error("expected `=`, parentheses, brackets or braces");
}

Status parse_one(Cursor& input, Attribute& attr) {
  Cursor start = input;
  input.punct('#');
  Cursor meta;
  input.group(tok::Delimiter::Bracket, &meta);
  Status status = parse_meta(meta, attr);
  attr.tokens = start.until(input);
  return status;
}

}  // namespace

const tok::Token* Attribute::ident() const {
  Cursor c = Cursor::over(path);
  const tok::Token* ident = c.any_ident();
  return ident != nullptr && c.eof() ? ident : nullptr;
}

bool Attribute::path_is(StrView name) const {
  const tok::Token* id = ident();
  return id != nullptr && id->is_ident(name);
}

Cursor Attribute::args_cursor() const {
  if (style == AttrStyle::List && args != nullptr)
    return Cursor(args + 1, args + args->close_offset(), args->span_close());
  // Not a list: nothing to walk; running out reports at the attribute's closing bracket.
  tok::Span close = tokens.empty() ? tok::call_site : (tokens.end - 1)->span;
  return Cursor(tokens.end, tokens.end, close);
}

Status parse_outer(Cursor& input, Vec<Attribute>& attrs) {
  Cursor c = input;
  while (peek_outer_attribute(c)) {
    Status attr = parse_one(c, attrs.emplace_back());
    if (!attr) return attr;
  }
  input = c;
  return ok();
}

Result<Vec<Attribute>> parse_outer(Cursor& input) {
  Vec<Attribute> attrs;
  Status status = parse_outer(input, attrs);
  if (!status) return move(status.error());
  return attrs;
}

}  // namespace faultmark::syn
