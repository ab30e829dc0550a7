// The struct generator: the Error impl (source and provide), the Display impl, the From impl,
// and the type check of a marked backtrace field.
//
// What `provide` may generate depends on a feature any crate of the build can turn on, so it
// never holds code that could fail where the rest compiles: a transparent struct forwards to its
// field, a field taken for its type's name is offered only if it is the standard `Backtrace`,
// and a marked field is held to being one by a check that every compiler sees.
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

// Whether the struct's source (or its transparent field) is taken as it is (source_taken_as_is).
// Not in a packed struct, where the borrow of the field is an error of its own, shown at the
// attribute that made the field the source, apart from the type.
bool taken_as_is(const Struct& input, const Field& field, const ParamsInScope& params) {
  return !input.packed && source_taken_as_is(field, static_cast<bool>(input.attrs.transparent), params);
}

// `&self.member` placed at `span`, the member keeping its own span.
tok::TokenStream self_field_ref(const Member& member, tok::Span span) {
  static const quote::Template field_ref(R"( &self.$member )");
  tok::TokenStream out;
  field_ref.place(out, span, {{"member", member_tokens(member)}});
  return out;
}

// Asks the source field to provide (through the `Option` for an optional source), with the
// tokens pointing at the source field's member.
void source_provide(const Field& source, bool as_is, const tok::TokenStream& request, tok::TokenStream& out) {
  static const quote::Template optional(R"(
    if let ::core::option::Option::Some(source) = &self.$source {
        faultmark::__private::Error::provide($object, $request);
    }
  )");
  static const quote::Template plain(R"(
    faultmark::__private::Error::provide($object, $request);
  )");
  const tok::Span at = member_span(source.member);
  if (type_is_option(*source.ty)) {
    tok::TokenStream binding;
    binding.push_ident("source", tok::resolved_at_call_site(at));
    optional.place(out, at,
                   {{"source", member_tokens(source.member)},
                    {"object", object_of(move(binding), as_is, at)},
                    {"request", request}});
  } else {
    plain.place(out, at, {{"object", object_of(self_field_ref(source.member, at), as_is, at)}, {"request", request}});
  }
}

// Offers the struct's own backtrace, `&self.field`.
void struct_self_provide(const Field& backtrace, const tok::TokenStream& request, tok::TokenStream& out) {
  static const quote::Template field_ref(R"( &self.$backtrace )");
  const tok::TokenStream member = member_tokens(backtrace.member);
  const tok::TokenStream reference = field_ref.make(tok::call_site, {{"backtrace", member}});
  provide_backtrace(backtrace, reference, request, out);
}

// Forwards the request to the single field of a transparent struct, as its `source()` forwards
// to that field's source: what the field provides (its own backtrace, or its source's) is the
// struct's, since walking the chain of sources never reaches the field itself. Shown at
// `transparent`, as the source's forwarding is.
void transparent_provide(const Struct& input, bool as_is, const tok::TokenStream& request, tok::TokenStream& out) {
  static const quote::Template forward(R"(
    faultmark::__private::Error::provide($object, $request);
  )");
  const tok::Span at = input.attrs.transparent->span;
  const tok::TokenStream reference = self_field_ref(only_field(input.fields).member, at);
  forward.place(out, at, {{"object", object_of(reference, as_is, at)}, {"request", request}});
}

// Nothing when the struct has nothing to provide.
tok::TokenStream provide_method(const Struct& input, const ParamsInScope& params) {
  static const quote::Template method(R"(
    fn provide<'_request>(&'_request self, $request: &mut faultmark::__private::Request<'_request>) {
        $provide_body
    }
  )");
  static const quote::Template with_source(R"(
    $source_provide
    $self_provide
  )");
  const Field* backtrace = backtrace_field(input);
  // A packed struct's fields cannot be borrowed, so a field taken for its type's name stays an
  // ordinary field there; a marked one is held to being borrowed by its type check.
  if (backtrace != nullptr && input.packed && backtrace->attrs.backtrace == nullptr) backtrace = nullptr;
  if (backtrace == nullptr && !input.attrs.transparent) return {};

  tok::TokenStream request;
  request.push_ident("request", tok::call_site);
  tok::TokenStream body;
  if (input.attrs.transparent) {
    tok::TokenStream forward;
    transparent_provide(input, taken_as_is(input, only_field(input.fields), params), request, forward);
    with_source.emit(body, tok::call_site, {{"source_provide", forward}, {"self_provide", {}}});
  } else if (const Field* source = source_field(input)) {
    tok::TokenStream source_part;
    source_provide(*source, taken_as_is(input, *source, params), request, source_part);
    tok::TokenStream self_part;
    if (source->member != backtrace->member) struct_self_provide(*backtrace, request, self_part);
    with_source.emit(body, tok::call_site, {{"source_provide", source_part}, {"self_provide", self_part}});
  } else {
    struct_self_provide(*backtrace, request, body);
  }
  return method.make(tok::call_site, {{"request", request}, {"provide_body", body}});
}

// The type check of the marked backtrace field that `provide` offers as it is.
tok::TokenStream backtrace_check(const Struct& input, const ImplHeader& header) {
  static const quote::Template field_ref(R"( &self.$member )");
  const Field* backtrace = checked_backtrace(input.fields, static_cast<bool>(input.attrs.transparent));
  if (backtrace == nullptr) return {};
  // The whole reference at the field: a tuple index is shown there too, not where the member
  // tokens of the other forms are.
  const tok::Span at = field_span(*backtrace);
  tok::TokenStream member;
  if (backtrace->member.named) {
    member = member_tokens(backtrace->member);
  } else {
    member.push_integer(backtrace->member.index, at);
  }
  tok::TokenStream reference;
  field_ref.place(reference, at, {{"member", member}});
  tok::TokenStream checks;
  check_backtrace(*backtrace, reference, local_at("backtrace", at), checks);
  return backtrace_check_impl(header, checks);
}

// The body of `source()`, recording the bound the returned field needs. Empty when the struct
// has no source. The field goes through the runtime's `source`, and the error for a type that is
// no error points at the field; the borrow of the field points where it did before, at the
// attribute (or the `transparent` keyword) that made it the source.
tok::TokenStream source_body(const Struct& input, InferredBounds& bounds, const BoundTokens& bt,
                             const ParamsInScope& params) {
  static const quote::Template transparent_source(R"( faultmark::__private::Error::source($object) )");
  static const quote::Template field_ref(R"( &self.$member )");
  // An optional source by the path of `Option::as_ref`: a trait method of the user's named
  // `as_ref` that takes `self` would be found before the inherent one on `self.field`.
  static const quote::Template optional_ref(R"( ::core::option::Option::as_ref($field_ref)? )");
  static const quote::Template some(R"( ::core::option::Option::Some($object) )");

  if (input.attrs.transparent) {
    const Field& field = only_field(input.fields);
    if (field.contains_generic) bounds.insert(field.ty->tokens, bt.error.range());
    const tok::Span span = input.attrs.transparent->span;
    const tok::Span object_span = type_span(field);
    tok::TokenStream object;
    if (taken_as_is(input, field, params)) {
      const tok::Span at = tok::resolved_at_call_site(object_span);
      field_ref.emit(object, at, {{"member", member_at(field.member, object_span)}});
    } else {
      tok::TokenStream reference;
      field_ref.place(reference, span, {{"member", member_tokens(field.member)}});
      object = source_object(reference, object_span);
    }
    tok::TokenStream body;
    transparent_source.place(body, span, {{"object", object}});
    return body;
  }
  const Field* source = source_field(input);
  if (source == nullptr) return {};
  if (source->contains_generic) bounds.insert(unoptional_type(*source->ty), bt.error_static.range());
  const tok::Span object_span = source_type_span(*source);
  if (taken_as_is(input, *source, params)) {
    // The whole expression at the type, as the wrapper's call was.
    const tok::Span at = tok::resolved_at_call_site(object_span);
    tok::TokenStream reference;
    field_ref.emit(reference, at, {{"member", member_at(source->member, object_span)}});
    if (type_is_option(*source->ty)) {
      tok::TokenStream optional;
      optional_ref.emit(optional, at, {{"field_ref", reference}});
      reference = move(optional);
    }
    return some.make(tok::call_site, {{"object", reference}});
  }
  tok::TokenStream reference;
  field_ref.place(reference, source_span(*source), {{"member", member_tokens(source->member)}});
  if (type_is_option(*source->ty)) {
    tok::TokenStream optional;
    optional_ref.place(optional, member_span(source->member), {{"field_ref", reference}});
    reference = move(optional);
  }
  return some.make(tok::call_site, {{"object", source_object(reference, object_span)}});
}

tok::TokenStream source_method(const tok::TokenStream& body) {
  static const quote::Template method(R"(
    fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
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
  const TypeImpls impls(input.ident, *input.generics, input.deprecated);
  const ImplHeader& header = impls.header;
  const BoundTokens& bt = impls.bt;
  InferredBounds error_bounds;

  ErrorImplParts parts;
  parts.source_method = source_method(source_body(input, error_bounds, bt, impls.params));
  if (options.provide) parts.provide_method = provide_method(input, impls.params);
  parts.display_impl = display_impl(input, header, bt);
  if (const Field* from = from_field(input)) struct_from_impl(input, *from, header, parts.from_impls);
  tok::TokenStream out = error_impl(header, error_bounds, bt, parts);
  out.append(backtrace_check(input, header));
  return out;
}

}  // namespace faultmark
