// The type's generic type parameters, the walk that finds them in a field type, and the bounds
// inferred for generated impls.
#pragma once

#include <string>
#include <vector>

#include "../syntax/generics.hpp"
#include "../syntax/ty.hpp"
#include "../base/text_index.hpp"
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

 private:
  // By text, so that every lookup is O(1).
  TextIndex names_;
};

// Sets `found` when `ty` mentions a parameter in scope; never clears it. Only type paths are
// looked into (and the type arguments of their angle-bracketed segments).
void crawl(const ParamsInScope& in_scope, const syn::Type& ty, bool& found);

// The (type, bound) pairs a generated impl needs, merged per type in first-recorded order.
class InferredBounds {
 public:
  // Records that `ty` must meet `bound`; both are token sequences (see the callers for forms).
  void insert(tok::Range ty, tok::Range bound);
  // The type's own where clause (or a new one) with one predicate per recorded type appended.
  // Prints as nothing when it ends up without predicates.
  tok::TokenStream augment_where_clause(const syn::Generics& generics) const;

 private:
  struct Entry {
    tok::TokenStream ty;                  // the tokens first recorded
    std::vector<std::string> bound_texts;  // texts of the bounds recorded, in order
    tok::TokenStream bounds;              // those bounds joined by `+`
  };
  std::vector<Entry> order_;
  // The text of each entry's type, at the entry's position, so that recording stays linear.
  TextIndex keys_;
  // The entry recorded under `key`, or a new one holding `ty`.
  Entry& find_or_add(std::string key, tok::Range ty);
};

}  // namespace faultmark
