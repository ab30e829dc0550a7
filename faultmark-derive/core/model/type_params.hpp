// The type's generic type parameters and the walk that finds them in a field type.
#pragma once

#include "../base/text_index.hpp"
#include "../syntax/generics.hpp"
#include "../syntax/ty.hpp"
#include "../tokens/token.hpp"

namespace faultmark {

// The identifiers of the type's type parameters (not lifetimes, not consts), compared by text
// (`r#T` and `T` are the same parameter).
class ParamsInScope {
 public:
  ParamsInScope() = default;
  explicit ParamsInScope(const syn::Generics& generics);
  bool contains(const tok::Token& ident) const;
  // Whether `ty` mentions one of them, by `crawl`.
  bool intersects(const syn::Type& ty) const;
  // Whether `ty` is one of them exactly: a path of one segment, without `::` before it or
  // arguments after it, naming a parameter.
  bool is_param(const syn::Type& ty) const;

 private:
  // By text, so that every lookup is O(1).
  TextIndex names_;
};

// Sets `found` when `ty` mentions a parameter in scope; never clears it. Only type paths are
// looked into (and the type arguments of their angle-bracketed segments).
void crawl(const ParamsInScope& in_scope, const syn::Type& ty, bool& found);

}  // namespace faultmark
