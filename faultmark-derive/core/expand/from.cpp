// The From impls: one for a struct's from field, one per enum variant that has a from field.
//
// A From impl gets the type's own where clause and no inferred bound: its body only moves the
// value into a field, which needs nothing of the field's type. The struct and variant forms
// differ only in the path before the initialiser (the bare type name, or `Type::Variant`).
#include "../quote/quote.hpp"
#include "../valid/prop.hpp"
#include "helpers.hpp"

namespace faultmark {

namespace {

// The impl for one from field; `path` names what the initialiser builds (`Type` or
// `Type::Variant`), `cfgs` are the variant's `#[cfg]` attributes (empty for a struct).
void from_impl(const Field& from, const Field* backtrace, const tok::TokenStream& path,
               const tok::TokenStream& cfgs, const ImplHeader& header, tok::TokenStream& out) {
  static const quote::Template impl(R"(
    $cfg
    $allow
    #[automatically_derived]
    impl $impl_generics ::core::convert::From<$from> for $ty $ty_generics $where_clause {
        fn from(source: $from) -> Self {
            $path $body
        }
    }
  )");
  const tok::TokenStream body = from_initializer(from, backtrace);
  append_form(out, impl, tok::call_site, {{"cfg", cfgs},
                                          {"allow", header.allow},
                                          {"impl_generics", header.split.impl_generics},
                                          {"from", unoptional_type(*from.ty)},
                                          {"ty", header.ty},
                                          {"ty_generics", header.split.ty_generics},
                                          {"where_clause", header.split.where_clause},
                                          {"path", path},
                                          {"body", body}});
}

}  // namespace

void struct_from_impl(const Struct& input, const Field& from, const ImplHeader& header,
                      tok::TokenStream& out) {
  static const quote::Template path(R"( $ty )");
  const tok::TokenStream ty = path.make(tok::call_site, {{"ty", header.ty}});
  from_impl(from, distinct_backtrace_field(input), ty, tok::TokenStream(), header, out);
}

void variant_from_impl(const Variant& variant, const ImplHeader& header, tok::TokenStream& out) {
  static const quote::Template path(R"( $ty::$variant )");
  const Field* from = from_field(variant);
  if (from == nullptr) return;
  const tok::TokenStream ty_variant =
      path.make(tok::call_site, {{"ty", header.ty}, {"variant", variant.ident}});
  from_impl(*from, distinct_backtrace_field(variant), ty_variant, variant.cfgs, header, out);
}

}  // namespace faultmark
