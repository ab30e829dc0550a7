// The driver: model, validate, generate; and the error path.
//
// The road stops at the first error, which becomes one `compile_error!` followed by placeholder
// Error and Display impls. The placeholders keep the type implementing both traits even though
// its derive failed, so the user sees the one real error and not a cascade of "Error is not
// implemented" errors from every place that uses the type.
#include "expand.hpp"

#include "../base/move.hpp"
#include "../fmt/fmt.hpp"
#include "../quote/quote.hpp"
#include "../syntax/generics.hpp"
#include "../valid/valid.hpp"
#include "helpers.hpp"

namespace faultmark {

namespace {

// The predicates of the type's own where clause, with their commas, closed by a comma so that
// another predicate can follow; nothing when there are none.
tok::TokenStream own_predicates(const syn::WhereClause& where_clause) {
  tok::TokenStream out;
  if (!where_clause.present() || where_clause.predicates.empty()) return out;
  // `tokens` starts with the `where` keyword itself.
  out.append(tok::Range{where_clause.tokens.begin + 1, where_clause.tokens.end});
  if (!where_clause.trailing_comma) out.push_punct(',', tok::Spacing::Alone, tok::call_site);
  return out;
}

}  // namespace

tok::TokenStream derive(const syn::DeriveInput& input, const Options& options) {
  Result<tok::TokenStream> expanded = try_expand(input, options);
  if (!expanded) return fallback(input, expanded.error());
  return move(*expanded);
}

Result<tok::TokenStream> try_expand(const syn::DeriveInput& input, const Options& options) {
  Input model;
  Status built = Input::from_syntax(input, model, complete_message);
  if (!built) return move(built.error());
  Status valid = validate(model);
  if (!valid) return move(valid.error());
  if (const Enum* item = model.as_enum()) return impl_enum(*item, options);
  return impl_struct(*model.as_struct(), options);
}

tok::TokenStream fallback(const syn::DeriveInput& input, const Error& error) {
  static const quote::Template placeholders(R"(
    $compile_errors
    #[automatically_derived]
    impl $impl_generics faultmark::__private::Error for $ident $ty_generics
    where
        $own_predicates for<'workaround> $ident $ty_generics: ::core::fmt::Debug,
    {}
    #[automatically_derived]
    impl $impl_generics ::core::fmt::Display for $ident $ty_generics $where_clause {
        fn fmt(&self, $formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            ::core::unreachable!()
        }
    }
  )");
  tok::TokenStream errors;
  compile_errors(error, errors);
  const syn::SplitGenerics split = syn::split_for_impl(input.generics);
  const tok::TokenStream predicates = own_predicates(input.generics.where_clause);
  return placeholders.make(tok::call_site, {{"compile_errors", errors},
                                            {"impl_generics", split.impl_generics},
                                            {"ident", *input.ident},
                                            {"ty_generics", split.ty_generics},
                                            {"own_predicates", predicates},
                                            {"formatter", formatter_local()},
                                            {"where_clause", split.where_clause}});
}

// A message at a user's token names the macro alone, as the prelude of every edition provides it:
// the invocation's tokens must keep the user's context, or the compiler would report the message
// as coming from inside the derive, and a `::core` path read in that context is a path from the
// crate root under edition 2015. A message at the call site resolves in the derive's own edition,
// where the absolute path is safe from any shadowing.
void compile_errors(const Error& error, tok::TokenStream& out) {
  for (const syn::Message& m : error.messages) {
    if (m.start == tok::call_site) {
      out.push_op("::", m.start);
      out.push_ident("core", m.start);
      out.push_op("::", m.start);
    }
    out.push_ident("compile_error", m.start);
    out.push_punct('!', tok::Spacing::Alone, m.start);
    std::size_t g = out.open(tok::Delimiter::Brace, m.end);
    out.push_string(m.text, m.end);
    out.close(g);
  }
}

}  // namespace faultmark
