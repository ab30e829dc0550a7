// Field roles. Validation and both generators ask these queries independently, so they are
// pure functions of the model: the same model always gives the same source, from and backtrace
// field. Ties go to source order, and an explicit attribute always outranks a field's name or
// type, so a user can override the conventions by marking the field they mean.
#include "prop.hpp"

#include "../base/str_view.hpp"

#include "../model/member_span.hpp"

namespace faultmark {

namespace {

// The identifier of an attribute's path; the reader only records attributes whose path is one.
tok::Span path_span(const syn::Attribute& attribute) {
  const tok::Token* ident = attribute.ident();
  return ident != nullptr ? ident->span : attribute.path.first_span();
}

}  // namespace

// Plain loops rather than one search over predicates: without an optimiser each predicate and
// each instance of the search would be a function of its own.
const Field* from_field(const Vec<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.from != nullptr) return &f;
  }
  return nullptr;
}

const Field* source_field(const Vec<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.from != nullptr || f.attrs.source != nullptr) return &f;
  }
  for (const Field& f : fields) {
    if (f.member.named && f.member.ident.is_ident("source")) return &f;
  }
  return nullptr;
}

const Field* backtrace_field(const Vec<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.backtrace != nullptr) return &f;
  }
  for (const Field& f : fields) {
    if (is_backtrace(f)) return &f;
  }
  return nullptr;
}

const Field* distinct_backtrace_field(const Field* backtrace, const Field* from) {
  if (from != nullptr && backtrace != nullptr && from->member == backtrace->member) return nullptr;
  return backtrace;
}

namespace {

// The last segment of a type path when its identifier is `name`, else nullptr.
const syn::PathSegment* last_segment_named(const syn::Type& ty, StrView name) {
  if (ty.kind != syn::TypeKind::Path || ty.path.segments.empty()) return nullptr;
  const syn::PathSegment& last = ty.path.segments.back();
  return last.ident != nullptr && last.ident->is_ident(name) ? &last : nullptr;
}

}  // namespace

bool type_is_backtrace(const syn::Type& ty) {
  const syn::PathSegment* last = last_segment_named(ty, "Backtrace");
  if (last == nullptr) return false;
  const syn::PathArguments& args = last->arguments;
  return args.kind == syn::ArgsKind::None || (args.kind == syn::ArgsKind::AngleBracketed && args.args.empty());
}

const syn::Type* type_parameter_of_option(const syn::Type& ty) {
  const syn::PathSegment* last = last_segment_named(ty, "Option");
  if (last == nullptr) return nullptr;
  const syn::PathArguments& arguments = last->arguments;
  if (arguments.kind != syn::ArgsKind::AngleBracketed || arguments.args.size() != 1) return nullptr;
  const syn::GenericArgument& only = arguments.args.front();
  if (only.kind != syn::ArgKind::Type || only.ty.empty()) return nullptr;
  return &only.ty.front();
}

bool type_is_option(const syn::Type& ty) { return type_parameter_of_option(ty) != nullptr; }

tok::Range unoptional_type(const syn::Type& ty) {
  const syn::Type* inner = type_parameter_of_option(ty);
  return inner != nullptr ? inner->tokens : ty.tokens;
}

bool has_source(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (source_field(v.fields) != nullptr || v.attrs.transparent) return true;
  }
  return false;
}

bool has_backtrace(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (backtrace_field(v.fields) != nullptr) return true;
  }
  return false;
}

bool has_display(const Enum& e) {
  if (e.attrs.display || e.attrs.transparent) return true;
  bool all_transparent = true;
  for (const Variant& v : e.variants) {
    if (v.attrs.display) return true;
    if (!v.attrs.transparent) all_transparent = false;
  }
  return all_transparent;
}

bool is_backtrace(const Field& field) { return field.ty != nullptr && type_is_backtrace(*field.ty); }

tok::Span source_span(const Field& field) {
  if (field.attrs.source != nullptr) return path_span(*field.attrs.source);
  if (field.attrs.from != nullptr) return path_span(*field.attrs.from);
  return member_span(field.member);
}

tok::Span backtrace_span(const Field& field) {
  if (field.attrs.backtrace != nullptr) return path_span(*field.attrs.backtrace);
  return member_span(field.member);
}

}  // namespace faultmark
