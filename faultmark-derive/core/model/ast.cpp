// Building the input model from the parsed derive input.
//
// The build reads attributes in source order (the type, then each variant and its fields) and
// stops at the first error, so the error a user sees is always the first one in the source.
// Tuple members get a span inherited from the nearest message or `transparent` keyword: generated
// code that names `_0` then points the user at the attribute that made it exist. An enum's
// message is copied into each variant that lacks one, and each copy is checked and expanded
// against that variant's own fields, because placeholders such as `{0}` mean a different field
// per variant (and a shorthand may name a field that one variant lacks, and a message function
// is called with that variant's fields).
// Each part is built in place in the model that holds it, by steps that return a status.
//
// A format string is checked and rewritten by the format-string layer, which comes after the
// model (it reads the model's fields): the caller of `from_syntax` hands it in.
#include "ast.hpp"

#include <new>

#include "../base/move.hpp"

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

namespace {

// The fields in order, each member taking `span` when it is a tuple index.
Status read_fields(const syn::Fields& nodes, const ParamsInScope& scope, tok::Span span, Vec<Field>& out) {
  out.reserve(nodes.fields.size());
  for (std::size_t i = 0; i < nodes.fields.size(); ++i) {
    const syn::Field& node = nodes.fields[i];
    Field& field = out.emplace_back();
    Status attrs = attr::read(field.attrs, node.attrs);
    if (!attrs) return attrs;
    field.original = &node;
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
  }
  return ok();
}

Status read_variant(const syn::Variant& node, const ParamsInScope& scope, tok::Span span, Variant& variant) {
  Status attrs = attr::read(variant.attrs, node.attrs);
  if (!attrs) return attrs;
  // The variant's own attributes decide its members' span, before any inheritance from the enum.
  Status fields = read_fields(node.fields, scope, variant.attrs.span().value_or(span), variant.fields);
  if (!fields) return fields;
  variant.original = &node;
  variant.ident = *node.ident;
  for (const syn::Attribute& attr : node.attrs) {
    if (attr.path_is("cfg")) variant.cfgs.append(attr.tokens);
  }
  return ok();
}

// Whether one of the attributes names `deprecated` anywhere in its tokens.
bool names_deprecated(const Vec<syn::Attribute>& attrs) {
  for (const syn::Attribute& attr : attrs) {
    for (const tok::Token* t = attr.tokens.begin; t != attr.tokens.end; ++t) {
      if (t->is_ident("deprecated")) return true;
    }
  }
  return false;
}

bool names_deprecated(const syn::Fields& fields) {
  for (const syn::Field& field : fields.fields) {
    if (names_deprecated(field.attrs)) return true;
  }
  return false;
}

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

// The fields a message function is called with: each field's binding, in declaration order,
// shown at the function's path (where the compiler reports a call its signature refuses) and
// resolved at the call site, as the pattern's bindings are.
void bind_function_arguments(Display& display, const Vec<Field>& fields) {
  const tok::Span at = display.function_span();
  tok::TokenStream& args = display.args;
  args.tokens.clear();
  for (const Field& field : fields) {
    const Member& m = field.member;
    if (m.named) {
      args.push_binding(m.ident.text, at, m.ident.is_raw());
    } else {
      args.push_binding(tuple_binding(m.index), at);
    }
    args.push_punct(',', tok::Spacing::Alone, at);
  }
}

// An identifier as the user writes it, `r#` included.
void append_ident(Str& out, const tok::Token& ident) {
  if (ident.is_raw()) out += "r#";
  out += ident.text;
}

// Completes a message against the fields it is written over, which are known from here on: the
// function's arguments bound, or the format string checked and its shorthand rewritten. `owner`
// names the type, or `Enum::Variant`, in the errors.
Status complete_display(Optional<Display>& display, const Vec<Field>& fields, StrView owner,
                        CompleteMessage complete_message) {
  if (!display) return ok();
  if (display->is_function()) {
    bind_function_arguments(*display, fields);
    return ok();
  }
  return complete_message(*display, fields, owner);
}

// What a variant takes from its enum, only when it has neither a message nor a `transparent` of
// its own (either one decides how the variant displays): the enum's message, else the enum's
// `transparent`.
Status inherit(Variant& variant, const Attrs& from_enum, const tok::Token& enum_ident,
               CompleteMessage complete_message) {
  if (!variant.attrs.display && !variant.attrs.transparent) {
    variant.attrs.display = from_enum.display;
    if (!variant.attrs.display) variant.attrs.transparent = from_enum.transparent;
  }
  if (!variant.attrs.display) return ok();
  Str owner;
  append_ident(owner, enum_ident);
  owner += "::";
  append_ident(owner, variant.ident);
  return complete_display(variant.attrs.display, variant.fields, owner, complete_message);
}

// The struct's fields, after its own attributes were read into `out.attrs`.
Status read_struct(const syn::DeriveInput& node, const ParamsInScope& scope, CompleteMessage complete_message,
                   Struct& out) {
  Status fields = read_fields(node.fields, scope, out.attrs.span().value_or(tok::call_site), out.fields);
  if (!fields) return fields;
  Str owner;
  append_ident(owner, *node.ident);
  Status display = complete_display(out.attrs.display, out.fields, owner, complete_message);
  if (!display) return display;
  out.ident = *node.ident;
  out.generics = &node.generics;
  out.packed = is_packed(node.attrs);
  out.deprecated = names_deprecated(node.attrs) || names_deprecated(node.fields);
  return ok();
}

// The enum's variants, after its own attributes were read into `out.attrs`.
Status read_enum(const syn::DeriveInput& node, const ParamsInScope& scope, CompleteMessage complete_message,
                 Enum& out) {
  tok::Span span = out.attrs.span().value_or(tok::call_site);
  out.variants.reserve(node.variants.size());
  for (const syn::Variant& v : node.variants) {
    Variant& variant = out.variants.emplace_back();
    Status status = read_variant(v, scope, span, variant);
    if (!status) return status;
    status = inherit(variant, out.attrs, *node.ident, complete_message);
    if (!status) return status;
    if (names_deprecated(v.attrs) || names_deprecated(v.fields)) out.deprecated = true;
  }
  if (names_deprecated(node.attrs)) out.deprecated = true;
  out.ident = *node.ident;
  out.generics = &node.generics;
  return ok();
}

}  // namespace

static_assert(FAULTMARK_TRIVIALLY_DESTRUCTIBLE(Input), "the model lives in the call's arena: nothing to destroy");

Input::Input(Input&& other) noexcept : kind_(other.kind_) {
  if (kind_ == Kind::Enum) {
    new (&enum_) Enum(move(other.enum_));
  } else {
    new (&struct_) Struct(move(other.struct_));
  }
}

Status Input::from_syntax(const syn::DeriveInput& node, Input& input, CompleteMessage complete_message) {
  if (node.kind == syn::DataKind::Union) {
    return syn::error_spanned(node.tokens, "union as errors are not supported");
  }
  ParamsInScope scope(node.generics);
  if (node.kind == syn::DataKind::Enum) {
    // The fresh input's empty struct has no destructor: its room simply becomes the enum's.
    input.kind_ = Kind::Enum;
    Enum& out = *new (&input.enum_) Enum();
    Status status = attr::read(out.attrs, node.attrs);
    if (!status) return status;
    return read_enum(node, scope, complete_message, out);
  }
  Status status = attr::read(input.struct_.attrs, node.attrs);
  if (!status) return status;
  return read_struct(node, scope, complete_message, input.struct_);
}

}  // namespace faultmark
