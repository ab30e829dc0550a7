// Type parameters in scope, the walk that finds them in field types, and inferred bounds.
//
// Inputs may have 100,000 fields and as many type parameters, so both lookups that happen once
// per field (is this identifier a type parameter? has this type been bounded already?) go
// through a hash index keyed by text instead of a scan. The walk over a type uses an explicit
// work list: types nest only as deep as the parser allows, but the compiler's thread stack is
// not ours to spend.
//
// Bounds are kept per type in first-recorded order, keyed by the printed text of the type so
// that the same type written at two fields yields one predicate, while the tokens (and spans)
// of the first recording are the ones emitted.
#include "type_params.hpp"

#include <utility>

namespace faultmark {

ParamsInScope::ParamsInScope(const syn::Generics& generics) {
  for (const syn::GenericParam& param : generics.params) {
    if (param.kind != syn::ParamKind::Type || param.ident == nullptr) continue;
    // `r#T` names the same parameter as `T`: the prefix only lets a keyword be an identifier,
    // so the text without it is the key. A repeated name is the compiler's to report.
    names_.insert(std::string(param.ident->text));
  }
}

bool ParamsInScope::contains(const tok::Token& ident) const {
  if (names_.empty() || !ident.is_ident()) return false;
  return names_.find(ident.text) != TextIndex::npos;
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
  const TextIndex::Inserted at = keys_.insert(std::move(key));
  if (!at.added) return order_[at.position];
  Entry entry;
  entry.ty.append(ty);
  order_.push_back(std::move(entry));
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
