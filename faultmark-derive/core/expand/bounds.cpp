// Inferred bounds.
//
// Inputs may have 100,000 fields, so the lookup that happens once per recording (has this type
// been bounded already?) goes through a hash index keyed by text instead of a scan. Bounds are
// kept per type in first-recorded order, keyed by the printed text of the type so that the same
// type written at two fields yields one predicate, while the tokens (and spans) of the first
// recording are the ones emitted.
#include "bounds.hpp"

#include "../base/move.hpp"

namespace faultmark {

InferredBounds::Entry& InferredBounds::find_or_add(Str key, tok::Range ty) {
  const TextIndex::Inserted at = keys_.insert(move(key));
  if (!at.added) return order_[at.position];
  Entry entry;
  entry.ty.append(ty);
  order_.push_back(move(entry));
  return order_.back();
}

void InferredBounds::insert(tok::Range ty, tok::Range bound) {
  Entry& entry = find_or_add(tok::to_text(ty), ty);
  Str text = tok::to_text(bound);
  for (const Str& held : entry.bound_texts) {
    if (held == text) return;
  }
  if (!entry.bounds.empty()) entry.bounds.push_punct('+', tok::Spacing::Alone, tok::call_site);
  entry.bounds.append(bound);
  entry.bound_texts.push_back(move(text));
}

tok::TokenStream InferredBounds::augment_where_clause(const syn::Generics& generics) const {
  const syn::WhereClause& own = generics.where_clause;
  const bool has_own = own.present() && !own.predicates.empty();
  tok::TokenStream out;
  if (!has_own && order_.empty()) return out;

  if (own.present()) {
    // The user's `where` and predicates exactly as written, trailing comma included.
    out.append(own.tokens);
  } else {
    out.push_ident("where", tok::call_site);
  }
  bool need_comma = has_own && !own.trailing_comma;
  for (const Entry& entry : order_) {
    if (need_comma) out.push_punct(',', tok::Spacing::Alone, tok::call_site);
    out.append(entry.ty);
    out.push_punct(':', tok::Spacing::Alone, tok::call_site);
    out.append(entry.bounds);
    need_comma = true;
  }
  return out;
}

}  // namespace faultmark
