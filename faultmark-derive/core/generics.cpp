// Type parameters in scope, the walk that finds them in field types, and inferred bounds.
//
// Inputs may have 100,000 fields and as many type parameters, so both lookups that happen once
// per field (is this identifier a type parameter? has this type been bounded already?) go
// through a small open-addressing index keyed by text instead of a scan. The walk over a type
// uses an explicit work list: types nest only as deep as the parser allows, but the compiler's
// thread stack is not ours to spend.
//
// Bounds are kept per type in first-recorded order, keyed by the printed text of the type so
// that the same type written at two fields yields one predicate, while the tokens (and spans)
// of the first recording are the ones emitted.
#include "generics.hpp"

#include <string_view>
#include <utility>

namespace faultmark {

namespace {

std::uint64_t hash_text(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The slot holding the entry for which `same` holds, or the empty slot where it would go. The
// index is never more than half full, so the probe ends.
template <class Same>
std::size_t probe(const std::vector<std::uint32_t>& index, std::uint64_t hash, Same same) {
  const std::size_t mask = index.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = index[slot];
    if (held == 0 || same(held - 1)) return slot;
  }
}

// Makes room for entry number `count` (0-based), rebuilding the index at a larger power of two
// when it would pass half full. Slots hold entry number + 1; 0 is empty.
template <class HashAt>
void make_room(std::vector<std::uint32_t>& index, std::size_t count, HashAt hash_at) {
  if ((count + 1) * 2 <= index.size()) return;
  std::size_t capacity = index.empty() ? 16 : index.size() * 2;
  while ((count + 1) * 2 > capacity) capacity *= 2;
  index.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t slot = static_cast<std::size_t>(hash_at(i)) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// `r#T` names the same parameter as `T`: the prefix only lets a keyword be an identifier.
bool same_ident(const tok::Token& a, const tok::Token& b) { return a.text == b.text; }

}  // namespace

ParamsInScope::ParamsInScope(const syn::Generics& generics) {
  for (const syn::GenericParam& param : generics.params) {
    if (param.kind != syn::ParamKind::Type || param.ident == nullptr) continue;
    const tok::Token& ident = *param.ident;
    make_room(index_, names_.size(),
              [&](std::size_t i) { return hash_text(names_[i]->text); });
    const std::size_t slot = probe(index_, hash_text(ident.text),
                                   [&](std::uint32_t i) { return same_ident(*names_[i], ident); });
    if (index_[slot] != 0) continue;  // a repeated name; the compiler reports it
    names_.push_back(&ident);
    index_[slot] = static_cast<std::uint32_t>(names_.size());
  }
}

bool ParamsInScope::contains(const tok::Token& ident) const {
  if (names_.empty() || !ident.is_ident()) return false;
  const std::size_t slot = probe(index_, hash_text(ident.text),
                                 [&](std::uint32_t i) { return same_ident(*names_[i], ident); });
  return index_[slot] != 0;
}

bool ParamsInScope::intersects(const syn::Type& ty) const {
  bool found = false;
  crawl(*this, ty, found);
  return found;
}

void crawl(const ParamsInScope& in_scope, const syn::Type& ty, bool& found) {
  std::vector<const syn::Type*> work{&ty};
  while (!work.empty() && !found) {
    const syn::Type* t = work.back();
    work.pop_back();
    if (t->kind != syn::TypeKind::Path) continue;
    const syn::Path& path = t->path;
    if (!t->has_qself && !path.leading_colon && path.segments.size() == 1 &&
        path.segments[0].arguments.kind == syn::ArgsKind::None && path.segments[0].ident != nullptr &&
        in_scope.contains(*path.segments[0].ident)) {
      found = true;
      return;
    }
    // Pushed in reverse so that arguments are visited in source order.
    for (std::size_t s = path.segments.size(); s-- > 0;) {
      const syn::PathArguments& args = path.segments[s].arguments;
      if (args.kind != syn::ArgsKind::AngleBracketed) continue;
      for (std::size_t a = args.args.size(); a-- > 0;) {
        const syn::GenericArgument& arg = args.args[a];
        if (arg.kind == syn::ArgKind::Type && !arg.ty.empty()) work.push_back(&arg.ty[0]);
      }
    }
  }
}

InferredBounds::Entry& InferredBounds::find_or_add(std::string key, tok::Range ty) {
  make_room(index_, order_.size(), [&](std::size_t i) { return hash_text(order_[i].key); });
  const std::size_t slot =
      probe(index_, hash_text(key), [&](std::uint32_t i) { return order_[i].key == key; });
  if (index_[slot] != 0) return order_[index_[slot] - 1];
  Entry entry;
  entry.key = std::move(key);
  entry.ty.append(ty);
  order_.push_back(std::move(entry));
  index_[slot] = static_cast<std::uint32_t>(order_.size());
  return order_.back();
}

void InferredBounds::insert(tok::Range ty, tok::Range bound) {
  Entry& entry = find_or_add(tok::to_text(ty), ty);
  std::string text = tok::to_text(bound);
  for (const std::string& held : entry.bound_texts) {
    if (held == text) return;
  }
  if (!entry.bounds.empty()) entry.bounds.push_punct('+', tok::Spacing::Alone, tok::call_site);
  entry.bounds.append(bound);
  entry.bound_texts.push_back(std::move(text));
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
