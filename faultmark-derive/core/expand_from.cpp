// The From impls: one for a struct's from field, one per enum variant that has a from field.
//
// A From impl gets the type's own where clause and no inferred bound: its body only moves the
// value into a field, which needs nothing of the field's type. The struct and variant forms
// differ only in the path before the initialiser (the bare type name, or `Type::Variant`).
#include "expand_helpers.hpp"
#include "prop.hpp"
#include "quote/quote.hpp"

namespace faultmark {

void struct_from_impl(const Struct& input, const Field& from, const ImplHeader& header,
                      tok::TokenStream& out) {
  static const quote::Template impl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl $impl_generics ::core::convert::From<$from> for $ty $ty_generics $where_clause {
        #[allow(deprecated)]
        fn from(source: $from) -> Self {
            $ty $from_body
        }
    }
  )");
  const tok::TokenStream body = from_initializer(from, distinct_backtrace_field(input));
  append_form(out, impl, tok::call_site, {{"impl_generics", header.split.impl_generics},
                                          {"from", unoptional_type(*from.ty)},
                                          {"ty", header.ty},
                                          {"ty_generics", header.split.ty_generics},
                                          {"where_clause", header.split.where_clause},
                                          {"from_body", body}});
}

void variant_from_impl(const Variant& variant, const ImplHeader& header, tok::TokenStream& out) {
  static const quote::Template impl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl $impl_generics ::core::convert::From<$from> for $ty $ty_generics $where_clause {
        #[allow(deprecated)]
        fn from(source: $from) -> Self {
            $ty::$variant $body
        }
    }
  )");
  const Field* from = from_field(variant);
  if (from == nullptr) return;
  const tok::TokenStream body = from_initializer(*from, distinct_backtrace_field(variant));
  append_form(out, impl, tok::call_site, {{"impl_generics", header.split.impl_generics},
                                          {"from", unoptional_type(*from->ty)},
                                          {"ty", header.ty},
                                          {"ty_generics", header.split.ty_generics},
                                          {"where_clause", header.split.where_clause},
                                          {"variant", variant.ident},
                                          {"body", body}});
}

}  // namespace faultmark
