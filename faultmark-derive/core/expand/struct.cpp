// The struct generator: the Error impl (source and provide), the Display impl, the From impl.
//
// The output is a fixed format, so each form is one template that reads like the code it
// produces. Forms whose tokens must point at the user's attribute or field instead of the derive
// (so that a type error in generated code lands on the field that caused it) are templates of
// their own, emitted with that span; the pieces they receive keep their own spans.
//
// The steps run in a fixed order because the order of the `insert` calls is the order of the
// inferred predicates in the output.
#include "../base/move.hpp"
#include "../model/member_span.hpp"
#include "../quote/quote.hpp"
#include "../valid/prop.hpp"
#include "expand.hpp"
#include "helpers.hpp"

namespace faultmark {

namespace {

// Asks the source field to provide (through the `Option` for an optional source), with the
// tokens pointing at the source field's member.
void source_provide(const Field& source, const tok::TokenStream& request, tok::TokenStream& out) {
  static const quote::Template optional(R"(
    if let ::core::option::Option::Some(source) = &self.$source {
        source.faultmark_provide($request);
    }
  )");
  static const quote::Template plain(R"(
    self.$source.faultmark_provide($request);
  )");
  const tok::TokenStream member = member_tokens(source.member);
  (type_is_option(*source.ty) ? optional : plain)
      .place(out, member_span(source.member), {{"source", member}, {"request", request}});
}

// Offers the struct's own backtrace, `&self.field`.
void struct_self_provide(const Field& backtrace, const tok::TokenStream& request, tok::TokenStream& out) {
  static const quote::Template field_ref(R"( &self.$backtrace )");
  const tok::TokenStream member = member_tokens(backtrace.member);
  const tok::TokenStream reference = field_ref.make(tok::call_site, {{"backtrace", member}});
  provide_backtrace(backtrace, reference, request, out);
}

tok::TokenStream provide_method(const Struct& input, const Field& backtrace) {
  static const quote::Template method(R"(
    fn provide<'_request>(&'_request self, $request: &mut std::error::Request<'_request>) {
        $provide_body
    }
  )");
  static const quote::Template with_source(R"(
    use faultmark::__private::FaultmarkProvide as _;
    $source_provide
    $self_provide
  )");
  tok::TokenStream request;
  request.push_ident("request", tok::call_site);

  tok::TokenStream body;
  if (const Field* source = source_field(input)) {
    tok::TokenStream source_part;
    source_provide(*source, request, source_part);
    tok::TokenStream self_part;
    if (source->member != backtrace.member) struct_self_provide(backtrace, request, self_part);
    with_source.emit(body, tok::call_site,
                     {{"source_provide", source_part}, {"self_provide", self_part}});
  } else {
    struct_self_provide(backtrace, request, body);
  }
  return method.make(tok::call_site, {{"request", request}, {"provide_body", body}});
}

// The body of `source()`, recording the bound the returned field needs. Empty when the struct
// has no source. The field goes through the runtime's `source`, and the error for a type that is
// no error points at the field; the borrow of the field points where it did before, at the
// attribute (or the `transparent` keyword) that made it the source.
tok::TokenStream source_body(const Struct& input, InferredBounds& bounds, const BoundTokens& bt) {
  static const quote::Template transparent_source(R"( std::error::Error::source($object) )");
  static const quote::Template field_ref(R"( &self.$member )");
  // An optional source by the path of `Option::as_ref`: a trait method of the user's named
  // `as_ref` that takes `self` would be found before the inherent one on `self.field`.
  static const quote::Template optional_ref(R"( ::core::option::Option::as_ref($field_ref)? )");
  static const quote::Template some(R"( ::core::option::Option::Some($object) )");

  if (input.attrs.transparent) {
    const Field& field = only_field(input.fields);
    if (field.contains_generic) bounds.insert(field.ty->tokens, bt.error.range());
    const tok::Span span = input.attrs.transparent->span;
    tok::TokenStream reference;
    field_ref.place(reference, span, {{"member", member_tokens(field.member)}});
    tok::TokenStream body;
    transparent_source.place(body, span, {{"object", source_object(reference, type_span(field))}});
    return body;
  }
  const Field* source = source_field(input);
  if (source == nullptr) return {};
  if (source->contains_generic) bounds.insert(unoptional_type(*source->ty), bt.error_static.range());
  tok::TokenStream reference;
  field_ref.place(reference, source_span(*source), {{"member", member_tokens(source->member)}});
  if (type_is_option(*source->ty)) {
    tok::TokenStream optional;
    optional_ref.place(optional, member_span(source->member), {{"field_ref", reference}});
    reference = move(optional);
  }
  return some.make(tok::call_site, {{"object", source_object(reference, source_type_span(*source))}});
}

tok::TokenStream source_method(const tok::TokenStream& body) {
  static const quote::Template method(R"(
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        $source_body
    }
  )");
  if (body.empty()) return {};
  return method.make(tok::call_site, {{"source_body", body}});
}

tok::TokenStream display_impl(const Struct& input, const ImplHeader& header, const BoundTokens& bt) {
  // A field without `Display` is reported at its type, the call at `transparent`.
  static const quote::Template transparent_body(R"(
    ::core::fmt::Display::fmt($field_ref, $formatter)
  )");
  static const quote::Template field_ref(R"( &self.$only_field )");
  static const quote::Template message_body(R"(
    let Self $pat = self;
    $display
  )");
  static const quote::Template packed_body(R"(
    $bindings
    $display
  )");
  static const quote::Template impl(R"(
    $allow
    #[automatically_derived]
    impl $impl_generics ::core::fmt::Display for $ty $ty_generics $display_where_clause {
        fn fmt(&self, $formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            $display_body
        }
    }
  )");

  InferredBounds display_bounds;
  tok::TokenStream body;
  if (input.attrs.transparent) {
    const Field& field = only_field(input.fields);
    insert_display_bound(display_bounds, field, Trait::Display, bt);
    tok::TokenStream reference;
    field_ref.place(reference, type_span(field), {{"only_field", member_tokens(field.member)}});
    transparent_body.place(body, input.attrs.transparent->span,
                           {{"field_ref", reference}, {"formatter", formatter_local()}});
  } else if (input.attrs.display) {
    const Display& display = *input.attrs.display;
    insert_display_bounds(display_bounds, display.implied_bounds, input.fields, bt);
    tok::TokenStream message;
    display.to_tokens(message);
    if (input.packed) {
      const tok::TokenStream bindings = packed_bindings(input.fields, display);
      packed_body.emit(body, tok::call_site, {{"bindings", bindings}, {"display", message}});
    } else {
      const tok::TokenStream pat = fields_pat(input.fields);
      message_body.emit(body, tok::call_site, {{"pat", pat}, {"display", message}});
    }
  } else {
    return {};
  }

  const tok::TokenStream where_clause = display_bounds.augment_where_clause(header.generics);
  return impl.make(tok::call_site, {{"allow", header.allow},
                                    {"impl_generics", header.split.impl_generics},
                                    {"ty", header.ty},
                                    {"ty_generics", header.split.ty_generics},
                                    {"display_where_clause", where_clause},
                                    {"formatter", formatter_local()},
                                    {"display_body", body}});
}

}  // namespace

tok::TokenStream impl_struct(const Struct& input, const Options& options) {
  const syn::SplitGenerics split = syn::split_for_impl(*input.generics);
  const tok::TokenStream allow = lint_allows(input.deprecated);
  const ImplHeader header{input.ident, split, *input.generics, allow};
  const BoundTokens bt(*input.generics);
  InferredBounds error_bounds;

  ErrorImplParts parts;
  parts.source_method = source_method(source_body(input, error_bounds, bt));
  const Field* backtrace = options.provide ? backtrace_field(input) : nullptr;
  if (backtrace != nullptr) parts.provide_method = provide_method(input, *backtrace);
  parts.display_impl = display_impl(input, header, bt);
  if (const Field* from = from_field(input)) struct_from_impl(input, *from, header, parts.from_impls);
  return error_impl(header, error_bounds, bt, parts);
}

}  // namespace faultmark
