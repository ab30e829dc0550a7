// Building the input model from the parsed derive input.
//
// The build reads attributes in source order (the type, then each variant and its fields) and
// stops at the first error, so the error a user sees is always the first one in the source.
// Tuple members get a span inherited from the nearest message or `transparent` keyword: generated
// code that names `_0` then points the user at the attribute that made it exist. An enum's
// message is copied into each variant that lacks one, and each copy is expanded against that
// variant's own fields, because placeholders such as `{0}` mean a different field per variant.
#include "ast.hpp"

#include <utility>

#include "../fmt/fmt.hpp"

namespace faultmark {

void Member::to_tokens(tok::TokenStream& out) const {
  if (named) {
    out.push(ident);
  } else {
    out.push_integer(index, span);
  }
}

bool Member::operator==(const Member& other) const {
  if (named != other.named) return false;
  if (named) return ident.text == other.ident.text && ident.is_raw() == other.ident.is_raw();
  return index == other.index;
}

Result<Field> Field::from_syntax(std::size_t i, const syn::Field& node, const ParamsInScope& scope,
                                 tok::Span span) {
  Result<Attrs> attrs = attr::get(node.attrs);
  if (!attrs) return attrs.error();
  Field field;
  field.original = &node;
  field.attrs = std::move(*attrs);
  if (node.ident != nullptr) {
    field.member.named = true;
    field.member.ident = *node.ident;
    field.member.span = node.ident->span;
  } else {
    field.member.index = static_cast<std::uint32_t>(i);
    field.member.span = span;
  }
  field.ty = &node.ty;
  field.contains_generic = scope.intersects(node.ty);
  return field;
}

Result<Vec<Field>> Field::multiple_from_syntax(const syn::Fields& fields, const ParamsInScope& scope,
                                               tok::Span span) {
  Vec<Field> out;
  out.reserve(fields.fields.size());
  for (std::size_t i = 0; i < fields.fields.size(); ++i) {
    Result<Field> field = from_syntax(i, fields.fields[i], scope, span);
    if (!field) return field.error();
    out.push_back(std::move(*field));
  }
  return out;
}

Result<Variant> Variant::from_syntax(const syn::Variant& node, const ParamsInScope& scope, tok::Span span) {
  Result<Attrs> attrs = attr::get(node.attrs);
  if (!attrs) return attrs.error();
  // The variant's own attributes decide its members' span, before any inheritance from the enum.
  tok::Span own_span = attrs->span().value_or(span);
  Result<Vec<Field>> fields = Field::multiple_from_syntax(node.fields, scope, own_span);
  if (!fields) return fields.error();
  Variant variant;
  variant.original = &node;
  variant.attrs = std::move(*attrs);
  variant.ident = *node.ident;
  variant.fields = std::move(*fields);
  for (const syn::Attribute& attr : node.attrs) {
    if (attr.path_is("cfg")) variant.cfgs.append(attr.tokens);
  }
  return variant;
}

namespace {

// `#[repr(packed)]`, `#[repr(C, packed(2))]`, ...
bool is_packed(const Vec<syn::Attribute>& attrs) {
  for (const syn::Attribute& attr : attrs) {
    if (attr.style != syn::AttrStyle::List || !attr.path_is("repr")) continue;
    for (syn::Cursor c = attr.args_cursor(); !c.eof(); c.bump()) {
      if (c.token()->is_ident("packed")) return true;
    }
  }
  return false;
}

}  // namespace

Result<Struct> Struct::from_syntax(const syn::DeriveInput& node, const syn::Fields& data) {
  Result<Attrs> attrs = attr::get(node.attrs);
  if (!attrs) return attrs.error();
  ParamsInScope scope(node.generics);
  tok::Span span = attrs->span().value_or(tok::call_site);
  Result<Vec<Field>> fields = Field::multiple_from_syntax(data, scope, span);
  if (!fields) return fields.error();

  Struct out;
  out.attrs = std::move(*attrs);
  out.fields = std::move(*fields);
  if (out.attrs.display) expand_shorthand(*out.attrs.display, out.fields);
  out.ident = *node.ident;
  out.generics = &node.generics;
  out.packed = is_packed(node.attrs);
  return out;
}

namespace {

// What a variant takes from its enum, only when it has neither a message nor a `transparent` of
// its own (either one decides how the variant displays): the enum's message, else the enum's
// `transparent`.
void inherit(Variant& variant, const Attrs& from_enum) {
  if (!variant.attrs.display && !variant.attrs.transparent) {
    variant.attrs.display = from_enum.display;
    if (!variant.attrs.display) variant.attrs.transparent = from_enum.transparent;
  }
  if (variant.attrs.display) expand_shorthand(*variant.attrs.display, variant.fields);
}

}  // namespace

Result<Enum> Enum::from_syntax(const syn::DeriveInput& node, const Vec<syn::Variant>& data) {
  Result<Attrs> attrs = attr::get(node.attrs);
  if (!attrs) return attrs.error();
  ParamsInScope scope(node.generics);
  tok::Span span = attrs->span().value_or(tok::call_site);

  Enum out;
  out.variants.reserve(data.size());
  for (const syn::Variant& v : data) {
    Result<Variant> variant = Variant::from_syntax(v, scope, span);
    if (!variant) return variant.error();
    inherit(*variant, *attrs);
    out.variants.push_back(std::move(*variant));
  }
  out.attrs = std::move(*attrs);
  out.ident = *node.ident;
  out.generics = &node.generics;
  return out;
}

Result<Input> Input::from_syntax(const syn::DeriveInput& node) {
  Input input;
  switch (node.kind) {
    case syn::DataKind::Struct: {
      Result<Struct> s = Struct::from_syntax(node, node.fields);
      if (!s) return s.error();
      input.kind = Kind::Struct;
      input.struct_ = std::move(*s);
      return input;
    }
    case syn::DataKind::Enum: {
      Result<Enum> e = Enum::from_syntax(node, node.variants);
      if (!e) return e.error();
      input.kind = Kind::Enum;
      input.enum_ = std::move(*e);
      return input;
    }
    case syn::DataKind::Union:
      break;
  }
  return syn::error_spanned(node.tokens, "union as errors are not supported");
}

}  // namespace faultmark
