// Field roles: which field is the source, the from field and the backtrace field, and what an
// enum has. Pure queries over the model, shared by validation and both generators.
#pragma once

#include "../base/vec.hpp"
#include "../model/ast.hpp"

namespace faultmark {

const Field* from_field(const Vec<Field>& fields);
const Field* source_field(const Vec<Field>& fields);
const Field* backtrace_field(const Vec<Field>& fields);
// None when `from` is the same field as `backtrace`; else `backtrace`.
const Field* distinct_backtrace_field(const Field* backtrace, const Field* from);
bool type_is_backtrace(const syn::Type& ty);
// The `T` of `Option<T>` (last path segment `Option`, exactly one type argument), else nullptr.
const syn::Type* type_parameter_of_option(const syn::Type& ty);
bool type_is_option(const syn::Type& ty);
// The tokens of `T` for `Option<T>` (one layer only), else of the type itself. Validation keys
// From types by this and the generators convert through it, so both agree on what converts
// from what.
tok::Range unoptional_type(const syn::Type& ty);

// The struct and variant forms.
template <class T>
const Field* from_field(const T& s) {
  return from_field(s.fields);
}
template <class T>
const Field* source_field(const T& s) {
  return source_field(s.fields);
}
template <class T>
const Field* backtrace_field(const T& s) {
  return backtrace_field(s.fields);
}
template <class T>
const Field* distinct_backtrace_field(const T& s) {
  const Field* bt = backtrace_field(s.fields);
  return bt ? distinct_backtrace_field(bt, from_field(s.fields)) : nullptr;
}

bool has_source(const Enum& e);
bool has_backtrace(const Enum& e);
bool has_display(const Enum& e);

bool is_backtrace(const Field& field);
// The span generated code about this field's source role carries: the `source` identifier of
// its #[source], else the `from` identifier of its #[from], else its member's span.
tok::Span source_span(const Field& field);
// The `backtrace` identifier of the field's #[backtrace], else its member's span.
tok::Span backtrace_span(const Field& field);

}  // namespace faultmark
