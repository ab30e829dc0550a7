// The driver, the fallback output, and the generators.
#pragma once

#include "../model/ast.hpp"
#include "../syntax/derive.hpp"

namespace faultmark {

struct Options {
  // Whether generated code may implement `provide` (it needs the compiler's
  // `error_generic_member_access` feature; the bridge tells whether the compiler allows it).
  bool provide = true;
};

// The expansion of a parsed derive input, or the fallback output for the error that stopped it.
tok::TokenStream derive(const syn::DeriveInput& input, const Options& options = {});
Result<tok::TokenStream> try_expand(const syn::DeriveInput& input, const Options& options = {});
// The error's compile-error form followed by placeholder Error and Display impls.
tok::TokenStream fallback(const syn::DeriveInput& input, const Error& error);
// `compile_error! { "message" }` per message, `::core::compile_error! { "message" }` for one at
// the call site.
void compile_errors(const Error& error, tok::TokenStream& out);

tok::TokenStream impl_struct(const Struct& input, const Options& options = {});
tok::TokenStream impl_enum(const Enum& input, const Options& options = {});

}  // namespace faultmark
