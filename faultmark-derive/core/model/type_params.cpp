// Type parameters in scope and the walk that finds them in field types.
//
// Inputs may have 100,000 fields and as many type parameters, so the lookup that happens once
// per field (is this identifier a type parameter?) goes through a hash index keyed by text
// instead of a scan. The walk over a type uses an explicit work list: types nest only as deep as
// the parser allows, but the compiler's thread stack is not ours to spend.
#include "type_params.hpp"

#include "../base/vec.hpp"

namespace faultmark {

ParamsInScope::ParamsInScope(const syn::Generics& generics) {
  for (const syn::GenericParam& param : generics.params) {
    if (param.kind != syn::ParamKind::Type || param.ident == nullptr) continue;
    // `r#T` names the same parameter as `T`: the prefix only lets a keyword be an identifier,
    // so the text without it is the key. A repeated name is the compiler's to report.
    names_.insert(Str(param.ident->text));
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

bool ParamsInScope::is_param(const syn::Type& ty) const {
  if (ty.kind != syn::TypeKind::Path || ty.has_qself) return false;
  const tok::Token* ident = ty.path.get_ident();
  return ident != nullptr && contains(*ident);
}

void crawl(const ParamsInScope& in_scope, const syn::Type& ty, bool& found) {
  Vec<const syn::Type*> work;
  work.push_back(&ty);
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

}  // namespace faultmark
