// Validation: rejects attribute combinations the generators cannot honour, with one fixed
// message on the offending tokens. The first broken rule is the one reported.
#pragma once

#include "../base/vec.hpp"
#include "../model/ast.hpp"

namespace faultmark {

Status validate(const Input& input);
Status validate(const Struct& s);
Status validate(const Enum& e);
Status validate(const Variant& v);
Status validate(const Field& f);
Status check_non_field_attrs(const Attrs& attrs);
Status check_field_attrs(const Vec<Field>& fields);
bool same_member(const Field& one, const Field& two);
bool contains_non_static_lifetime(const syn::Type& ty);

}  // namespace faultmark
