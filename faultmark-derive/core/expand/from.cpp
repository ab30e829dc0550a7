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
//
// The item's first and last tokens, `impl` and the closing brace, are shown at the from field's
// type (and resolved at the call site, as the rest): the compiler places an error about the impl
// as a whole there, so that two from fields of one type written in two ways (`io::Error` and
// `std::io::Error`, an alias), which only the compiler can tell are one, conflict at the second
// field, as a second hand-written impl would, and not both at the derive.
void from_impl(const Field& from, const Field* backtrace, const tok::TokenStream& path, const tok::TokenStream& cfgs,
               const ImplHeader& header, tok::TokenStream& out) {
  static const quote::Template impl(R"(
    $cfg
    $allow
    #[automatically_derived]
    $impl $impl_generics ::core::convert::From<$from> for $ty $ty_generics $where_clause $body
  )");
  static const quote::Template keyword(R"( impl )");
  static const quote::Template braces(R"( { $items } )");
  static const quote::Template from_fn(R"(
    fn from(source: $from) -> Self {
        $path $init
    }
  )");
  const tok::Span at = tok::resolved_at_call_site(type_span(from));
  const tok::Range from_ty = unoptional_type(*from.ty);
  const tok::TokenStream init = from_initializer(from, backtrace);
  const tok::TokenStream items = from_fn.make(tok::call_site, {{"from", from_ty}, {"path", path}, {"init", init}});
  impl.emit(out, tok::call_site,
            {{"cfg", cfgs},
             {"allow", header.allow},
             {"impl", keyword.make(at)},
             {"impl_generics", header.split.impl_generics},
             {"from", from_ty},
             {"ty", header.ty},
             {"ty_generics", header.split.ty_generics},
             {"where_clause", header.split.where_clause},
             {"body", braces.make(at, {{"items", items}})}});
}

}  // namespace

void struct_from_impl(const Struct& input, const Field& from, const ImplHeader& header, tok::TokenStream& out) {
  static const quote::Template path(R"( $ty )");
  const tok::TokenStream ty = path.make(tok::call_site, {{"ty", header.ty}});
  from_impl(from, distinct_backtrace_field(input), ty, tok::TokenStream(), header, out);
}

void variant_from_impl(const Variant& variant, const ImplHeader& header, tok::TokenStream& out) {
  static const quote::Template path(R"( $ty::$variant )");
  const Field* from = from_field(variant);
  if (from == nullptr) return;
  const tok::TokenStream ty_variant = path.make(tok::call_site, {{"ty", header.ty}, {"variant", variant.ident}});
  from_impl(*from, distinct_backtrace_field(variant), ty_variant, variant.cfgs, header, out);
}

}  // namespace faultmark
