// The enum's Display impl: a `match` with one arm per variant, writing the variant's message
// or, for a transparent variant, the display of its single field.
//
// All arms (and so all bound insertions) are built before the where clause is made, so the
// predicates follow variant order and, within a variant, field order.
#include "../quote/quote.hpp"
#include "helpers.hpp"

namespace faultmark {

namespace {

void display_arm(const Variant& variant, const ImplHeader& header, InferredBounds& bounds, const BoundTokens& bt,
                 tok::TokenStream& arms) {
  static const quote::Template arm(R"( $cfg $ty::$variant $pat => $display, )");
  static const quote::Template transparent_display(R"(
    ::core::fmt::Display::fmt($only_field, $formatter)
  )");

  tok::TokenStream display;
  if (variant.attrs.display) {
    variant.attrs.display->to_tokens(display);
    insert_display_bounds(bounds, variant.attrs.display->implied_bounds, variant.fields, bt);
  } else {
    // The arm binds the single field to its own name, or to `_0`. A field without `Display` is
    // reported at its type, the call at `transparent`.
    const Field& field = only_field(variant.fields);
    const Member& member = field.member;
    tok::TokenStream binding;
    if (member.named) {
      binding.push_binding(member.ident.text, type_span(field), member.ident.is_raw());
    } else {
      binding.push_binding(tuple_binding(member.index), type_span(field));
    }
    const tok::Span at = variant.attrs.transparent ? variant.attrs.transparent->span : tok::call_site;
    transparent_display.place(display, at, {{"only_field", binding}, {"formatter", formatter_local()}});
    insert_display_bound(bounds, field, Trait::Display, bt);
  }
  const tok::TokenStream pat = fields_pat(variant.fields);
  arm.emit(arms, tok::call_site,
           {{"cfg", variant.cfgs}, {"ty", header.ty}, {"variant", variant.ident}, {"pat", pat}, {"display", display}});
}

}  // namespace

void enum_display_impl(const Enum& input, const ImplHeader& header, const BoundTokens& bt, tok::TokenStream& out) {
  static const quote::Template impl(R"(
    $allow
    #[automatically_derived]
    impl $impl_generics ::core::fmt::Display for $ty $ty_generics $display_where_clause {
        fn fmt(&self, $formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match $void_deref self {
                $arms
            }
        }
    }
  )");
  static const quote::Template deref(R"( * )");

  InferredBounds display_bounds;
  tok::TokenStream void_deref;
  if (input.variants.empty()) deref.emit(void_deref, tok::call_site);

  tok::TokenStream arms;
  for (const Variant& variant : input.variants) display_arm(variant, header, display_bounds, bt, arms);

  const tok::TokenStream where_clause = display_bounds.augment_where_clause(header.generics);
  impl.emit(out, tok::call_site,
            {{"allow", header.allow},
             {"impl_generics", header.split.impl_generics},
             {"ty", header.ty},
             {"ty_generics", header.split.ty_generics},
             {"display_where_clause", where_clause},
             {"formatter", formatter_local()},
             {"void_deref", void_deref},
             {"arms", arms}});
}

}  // namespace faultmark
