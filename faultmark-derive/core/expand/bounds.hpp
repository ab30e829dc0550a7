// The bounds inferred for generated impls: the (type, bound) pairs recorded while generating,
// printed as the predicates of a where clause.
#pragma once

#include "../base/str.hpp"
#include "../base/text_index.hpp"
#include "../base/vec.hpp"
#include "../syntax/generics.hpp"
#include "../tokens/token.hpp"

namespace faultmark {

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
    tok::TokenStream ty;      // the tokens first recorded
    Vec<Str> bound_texts;     // texts of the bounds recorded, in order
    tok::TokenStream bounds;  // those bounds joined by `+`
  };
  Vec<Entry> order_;
  // The text of each entry's type, at the entry's position, so that recording stays linear.
  TextIndex keys_;
  // The entry recorded under `key`, or a new one holding `ty`.
  Entry& find_or_add(Str key, tok::Range ty);
};

}  // namespace faultmark
