// Validation of the finished model.
//
// Every rule is a plain test in a fixed order, and the first one that fails returns its error at
// once: users see one precise message, and the order is part of the contract (a field with both
// `#[error(transparent)]` and `#[error("...")]` gets the transparent message). Each message is
// placed on the tokens the user has to change: an attribute from `#` to `]`, a field, a type or
// a whole variant.
//
// Validation must accept exactly what the generators can turn into compiling code, so where a
// rule depends on a field role it asks the same question the generators ask. The check for
// duplicate `From` sources across an enum's variants keys the conversions by the text of the type
// they convert from and of the variant's `#[cfg]` attributes, kept in a hash index so that an
// enum of any size is checked in one linear pass.
#include "valid.hpp"

#include "../base/str.hpp"
#include "../base/text_index.hpp"
#include "../base/vec.hpp"
#include "prop.hpp"

namespace faultmark {

namespace {

Error on_attr(const syn::Attribute* attr, const char* message) { return syn::error_spanned(attr->tokens, message); }

// The text of the type a generated `From` impl converts from: `T` for a field of type `Option<T>`.
// The generator's own reading of the field, so that both agree on what converts from what.
Str from_type_text(const Field& field) { return tok::to_text(unoptional_type(*field.ty)); }

// What two `From` impls must not share: the source type under the same `#[cfg]` attributes.
// Variants whose cfg attributes differ are taken to exclude each other (the generator puts those
// attributes on their impls); the cfg text goes first, after its length, so no two pairs meet.
Str from_key(const Variant& variant, const Field& from) {
  const Str cfgs = tok::to_text(variant.cfgs);
  Str key;
  tok::append_decimal(key, cfgs.size());
  key.push_back(':');
  key += cfgs;
  key += from_type_text(from);
  return key;
}

// Shared by structs and variants once their own attributes have passed.
// `wrong_count` is where "requires exactly one field" goes.
Status check_transparent(const Vec<Field>& fields, tok::Range wrong_count, const char* no_source) {
  if (fields.size() != 1) return syn::error_spanned(wrong_count, "#[error(transparent)] requires exactly one field");
  for (const Field& field : fields) {
    if (field.attrs.source) return on_attr(field.attrs.source, no_source);
  }
  return syn::ok();
}

// Whether `tokens` spell one of the standard library's types that hold text, a path or a plain
// value, none of which is an error: `String`, `str`, `PathBuf`, `Path`, `OsString`, `OsStr`, a
// primitive number, `bool` or `char`, bare or by a path from `std`, `alloc` or `core`, behind
// references. These are what a field named `source` holds in a parser or a loader (the text
// read, where a setting came from); any other type is left to the compiler.
bool names_text_or_value(tok::Range tokens) {
  static constexpr StrView words[] = {"String", "str", "PathBuf", "Path",  "OsString", "OsStr", "bool", "char",
                                      "u8",     "u16", "u32",     "u64",   "u128",     "usize", "i8",   "i16",
                                      "i32",    "i64", "i128",    "isize", "f32",      "f64"};
  const tok::Token* t = tokens.begin;
  while (t != tokens.end && (t->is_punct('&') || t->is_punct('\'') ||
                             (t->is_ident() && t > tokens.begin && (t - 1)->is_punct('\'')) || t->is_ident("mut"))) {
    ++t;
  }
  if (t == tokens.end) return false;
  if (t->is_ident("std") || t->is_ident("alloc") || t->is_ident("core") || t->is_punct(':')) {
    // A path: only identifiers and `::` up to the last segment, which is what is tested.
    for (const tok::Token* u = t; u != tokens.end; ++u) {
      if (!u->is_ident() && !u->is_punct(':')) return false;
    }
    t = tokens.end - 1;
  } else if (t + 1 != tokens.end) {
    return false;
  }
  if (!t->is_ident()) return false;
  for (StrView word : words) {
    if (t->is_ident(word)) return true;
  }
  return false;
}

// A field named `source` is the cause by its name alone; where its type is plainly no error, the
// compiler's own error would not say why it must be one, so the derive says it, and how to keep
// the name.
Status check_source_by_name(const Vec<Field>& fields) {
  const Field* source = source_field(fields);
  if (source == nullptr || source->attrs.source != nullptr || source->attrs.from != nullptr) return syn::ok();
  if (!names_text_or_value(unoptional_type(*source->ty))) return syn::ok();
  return syn::error_at(source->member.ident.span,
                       "a field named `source` is the error's source, and its type is no error; write the "
                       "name as `r#source` to keep it without making the field the cause, or mark the cause "
                       "#[source]");
}

Status validate_fields(const Vec<Field>& fields) {
  if (Status s = check_field_attrs(fields); !s) return s;
  if (Status s = check_source_by_name(fields); !s) return s;
  for (const Field& field : fields) {
    if (Status s = validate(field); !s) return s;
  }
  return syn::ok();
}

}  // namespace

bool same_member(const Field& one, const Field& two) {
  const Member& a = one.member;
  const Member& b = two.member;
  if (a.named != b.named) return false;
  // `r#name` and `name` are one identifier, so rawness takes no part.
  return a.named ? a.ident.text == b.ident.text : a.index == b.index;
}

bool contains_non_static_lifetime(const syn::Type& ty) {
  switch (ty.kind) {
    case syn::TypeKind::Path: {
      if (ty.path.segments.empty()) return false;
      const syn::PathArguments& args = ty.path.segments.back().arguments;
      if (args.kind != syn::ArgsKind::AngleBracketed) return false;
      for (const syn::GenericArgument& arg : args.args) {
        if (arg.kind == syn::ArgKind::Lifetime) {
          if (arg.ident != nullptr && arg.ident->text != "static") return true;
        } else if (arg.kind == syn::ArgKind::Type) {
          // Type nesting is bounded by the type parser's depth limit.
          for (const syn::Type& inner : arg.ty) {
            if (contains_non_static_lifetime(inner)) return true;
          }
        }
      }
      return false;
    }
    case syn::TypeKind::Reference: return ty.lifetime != nullptr && ty.lifetime->text != "static";
    default: return false;
  }
}

Status check_non_field_attrs(const Attrs& attrs) {
  for (Helper marker : {Helper::From, Helper::Source, Helper::Backtrace}) {
    const HelperAttribute& helper = helper_attribute(marker);
    if (const syn::Attribute* attr = attrs.*helper.slot) return on_attr(attr, helper.misplaced);
  }
  if (attrs.display && attrs.transparent) {
    return on_attr(attrs.display->original, "cannot have both #[error(transparent)] and a display attribute");
  }
  return syn::ok();
}

Status check_field_attrs(const Vec<Field>& fields) {
  const Field* from = nullptr;
  const Field* source = nullptr;
  const Field* backtrace = nullptr;        // the first with #[backtrace]
  const Field* backtrace_typed = nullptr;  // the first of a backtrace type
  for (const Field& field : fields) {
    const Attrs& attrs = field.attrs;
    if (attrs.from) {
      if (from) return on_attr(attrs.from, helper_attribute(Helper::From).duplicate);
      from = &field;
    }
    if (attrs.source) {
      if (source) return on_attr(attrs.source, helper_attribute(Helper::Source).duplicate);
      source = &field;
    }
    if (attrs.backtrace) {
      if (backtrace) return on_attr(attrs.backtrace, helper_attribute(Helper::Backtrace).duplicate);
      backtrace = &field;
    }
    if (attrs.transparent) {
      return on_attr(attrs.transparent->original,
                     "#[error(transparent)] needs to go outside the enum or struct, not on an individual field");
    }
    if (!backtrace_typed && is_backtrace(field)) backtrace_typed = &field;
  }

  if (from && source && !same_member(*from, *source)) {
    return on_attr(from->attrs.from, "#[from] is only supported on the source field, not any other field");
  }
  if (from) {
    // The generated `From` body initialises the from field and the backtrace field (the first
    // marked one, else the first of a backtrace type) when that is another field; any further
    // field would be left uninitialised.
    const Field* role_backtrace = backtrace ? backtrace : backtrace_typed;
    bool distinct_backtrace = role_backtrace && !same_member(*role_backtrace, *from);
    std::size_t max_expected_fields = distinct_backtrace ? 2 : 1;
    if (fields.size() > max_expected_fields) {
      return on_attr(from->attrs.from, "deriving From requires no fields other than source and backtrace");
    }
  }
  if (const Field* checked = source ? source : from; checked && contains_non_static_lifetime(*checked->ty)) {
    return syn::error_spanned(checked->ty->tokens,
                              "non-static lifetimes are not allowed in the source of an error, because "
                              "std::error::Error requires the source is dyn Error + 'static");
  }
  return syn::ok();
}

Status validate(const Field& f) {
  if (f.attrs.display) {
    return on_attr(f.attrs.display->original, helper_attribute(Helper::Error).misplaced);
  }
  return syn::ok();
}

Status validate(const Struct& s) {
  if (Status st = check_non_field_attrs(s.attrs); !st) return st;
  if (s.attrs.transparent) {
    Status st = check_transparent(s.fields, s.attrs.transparent->original->tokens,
                                  "transparent error struct can't contain #[source]");
    if (!st) return st;
  }
  return validate_fields(s.fields);
}

Status validate(const Variant& v) {
  if (Status st = check_non_field_attrs(v.attrs); !st) return st;
  if (v.attrs.transparent) {
    // Unlike a struct's, the attribute may be the enum's, so the whole variant is what to fix.
    Status st = check_transparent(v.fields, v.original->tokens, "transparent variant can't contain #[source]");
    if (!st) return st;
  }
  return validate_fields(v.fields);
}

Status validate(const Enum& e) {
  if (Status st = check_non_field_attrs(e.attrs); !st) return st;
  bool display = has_display(e);
  for (const Variant& v : e.variants) {
    if (Status st = validate(v); !st) return st;
    if (display && !v.attrs.display && !v.attrs.transparent) {
      return syn::error_spanned(v.original->tokens, "missing #[error(\"...\")] display attribute");
    }
  }
  TextIndex from_types;
  for (const Variant& v : e.variants) {
    const Field* from = from_field(v.fields);
    if (from && !from_types.insert(from_key(v, *from)).added) {
      return syn::error_spanned(from->original->tokens,
                                "cannot derive From because another variant has the same source type");
    }
  }
  return syn::ok();
}

Status validate(const Input& input) {
  if (const Enum* e = input.as_enum()) return validate(*e);
  return validate(*input.as_struct());
}

}  // namespace faultmark
