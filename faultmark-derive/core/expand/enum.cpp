// The enum generator: the Error impl with one `source` arm and one `provide` arm per variant,
// followed by the Display impl, the From impls and the type check of the marked backtrace fields
// (for why `provide` is written as it is, see struct.cpp).
//
// Fields are bound through the match patterns (always the braced form, which serves unit,
// tuple and named variants alike), so the arms name the bindings `source`, `backtrace` and
// `transparent` instead of fields of `self`. As for structs, the tokens that a type error in the
// generated code would be reported on carry the user's attribute or member span; those forms are
// templates of their own, emitted with that span.
//
// Each arm carries its variant's `#[cfg]` attributes, so that a variant configured away takes its
// arms with it.
//
// Source arms are built before the `Self` bounds are recorded, because insertion order is the
// order of the inferred predicates.
#include "../model/member_span.hpp"
#include "../quote/quote.hpp"
#include "../valid/prop.hpp"
#include "expand.hpp"
#include "helpers.hpp"

namespace faultmark {

namespace {

// The arm of a variant with a source; false, and no arm, for one without (the match's last arm
// answers for all of those at once), unless the variant is under a `#[cfg]`: configured away it
// could leave that last arm matching nothing, which the compiler warns of, so it keeps its own.
bool source_arm(const Variant& variant, const tok::Token& ty, InferredBounds& bounds, const BoundTokens& bt,
                const ParamsInScope& params, tok::TokenStream& arms) {
  static const quote::Template transparent_arm(R"(
    $cfg $ty::$variant {$member: transparent} => $transparent_source,
  )");
  static const quote::Template transparent_source(R"( faultmark::__private::Error::source($object) )");
  static const quote::Template source_arm(R"(
    $cfg $ty::$variant {$source: source, ..} => ::core::option::Option::Some($object),
  )");
  static const quote::Template no_source_arm(R"(
    $cfg $ty::$variant {..} => ::core::option::Option::None,
  )");

  tok::TokenStream binding;
  if (variant.attrs.transparent) {
    const Field& field = only_field(variant.fields);
    if (field.contains_generic) bounds.insert(field.ty->tokens, bt.error.range());
    const tok::TokenStream member = member_tokens(field.member);
    const tok::Span object_span = type_span(field);
    tok::TokenStream object;
    if (source_taken_as_is(field, true, params)) {
      // The binding alone is the expression the return type coerces: shown at the type, as the
      // wrapper's call was.
      object.push_ident("transparent", tok::resolved_at_call_site(object_span));
    } else {
      binding.push_ident("transparent", tok::call_site);
      object = source_object(binding, object_span);
    }
    tok::TokenStream call;
    transparent_source.place(call, variant.attrs.transparent->span, {{"object", object}});
    transparent_arm.emit(arms, tok::call_site,
                         {{"cfg", variant.cfgs},
                          {"ty", ty},
                          {"variant", variant.ident},
                          {"member", member},
                          {"transparent_source", call}});
    return true;
  }
  if (const Field* source = source_field(variant)) {
    if (source->contains_generic) {
      bounds.insert(unoptional_type(*source->ty), bt.error_static.range());
    }
    const tok::TokenStream member = member_tokens(source->member);
    const tok::Span object_span = source_type_span(*source);
    tok::TokenStream object;
    if (source_taken_as_is(*source, false, params)) {
      // As for a transparent variant, every token at the type.
      const tok::Span at = tok::resolved_at_call_site(object_span);
      object.push_ident("source", at);
      object.append(source_as_ref(*source, at));
    } else {
      binding.push_ident("source", tok::call_site);
      binding.append(source_as_ref(*source, member_span(source->member)));
      object = source_object(binding, object_span);
    }
    source_arm.emit(
        arms, tok::call_site,
        {{"cfg", variant.cfgs}, {"ty", ty}, {"variant", variant.ident}, {"source", member}, {"object", object}});
    return true;
  }
  if (variant.cfgs.empty()) return false;
  no_source_arm.emit(arms, tok::call_site, {{"cfg", variant.cfgs}, {"ty", ty}, {"variant", variant.ident}});
  return true;
}

tok::TokenStream source_method(const Enum& input, InferredBounds& bounds, const BoundTokens& bt,
                               const ParamsInScope& params) {
  static const quote::Template method(R"(
    fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
        match self {
            $arms
        }
    }
  )");
  // One arm for every variant without a source, and only where there is one: an arm that could
  // never match would draw the lint of an unreachable pattern.
  static const quote::Template no_source(R"( _ => ::core::option::Option::None, )");
  tok::TokenStream arms;
  bool others = false;
  for (const Variant& variant : input.variants) {
    if (!source_arm(variant, input.ident, bounds, bt, params, arms)) others = true;
  }
  if (others) no_source.emit(arms, tok::call_site);
  return method.make(tok::call_site, {{"arms", arms}});
}

// The bound `source` (call-site span) asks the source to provide, as it is where
// source_taken_as_is says so, else through the runtime's wrapper; the other tokens point at
// `span`, the member the source was chosen by.
void source_provide(const Field& field, tok::Span span, const tok::TokenStream& request, const ParamsInScope& params,
                    tok::TokenStream& out) {
  static const quote::Template optional(R"(
    if let ::core::option::Option::Some(source) = $source {
        faultmark::__private::Error::provide($object, $request);
    }
  )");
  static const quote::Template plain(R"(
    faultmark::__private::Error::provide($object, $request);
  )");
  tok::TokenStream source;
  source.push_ident("source", tok::call_site);
  const bool as_is = source_taken_as_is(field, false, params);
  if (type_is_option(*field.ty)) {
    // The `Some` binding, as the template would show it.
    tok::TokenStream unwrapped;
    unwrapped.push_ident("source", tok::resolved_at_call_site(span));
    const tok::TokenStream object = object_of(move(unwrapped), as_is, span);
    optional.place(out, span, {{"source", source}, {"object", object}, {"request", request}});
  } else {
    const tok::TokenStream object = object_of(source, as_is, span);
    plain.place(out, span, {{"object", object}, {"request", request}});
  }
}

// Offers the backtrace the arm binds as `backtrace`.
void self_provide(const Field& field, const tok::TokenStream& request, tok::TokenStream& out) {
  tok::TokenStream binding;
  binding.push_ident("backtrace", tok::call_site);
  provide_backtrace(field, binding, request, out);
}

// The arm of a variant with something to provide; false, and no arm, for one without (but for
// one under a `#[cfg]`, as for `source`).
bool provide_arm(const Variant& variant, const tok::Token& ty, const tok::TokenStream& request,
                 const ParamsInScope& params, tok::TokenStream& arms) {
  static const quote::Template no_backtrace(R"(
    $cfg $ty::$variant {..} => {}
  )");
  static const quote::Template source_and_own(R"(
    $cfg $ty::$variant {
        $backtrace: backtrace,
        $source: source,
        ..
    } => {
        $source_provide
        $self_provide
    }
  )");
  static const quote::Template source_is_backtrace(R"(
    $cfg $ty::$variant {$backtrace: source, ..} => {
        $source_provide
    }
  )");
  static const quote::Template own_only(R"(
    $cfg $ty::$variant {$backtrace: backtrace, ..} => {
        $self_provide
    }
  )");

  static const quote::Template transparent_arm(R"(
    $cfg $ty::$variant {$member: transparent} => {
        $forward
    }
  )");
  // As for a transparent struct: what the single field provides is the variant's, shown at
  // `transparent` as the source's forwarding is.
  static const quote::Template forward(R"(
    faultmark::__private::Error::provide($object, $request);
  )");

  if (variant.attrs.transparent) {
    const Field& field = only_field(variant.fields);
    const tok::TokenStream member = member_tokens(field.member);
    const tok::Span at = variant.attrs.transparent->span;
    tok::TokenStream binding;
    binding.push_ident("transparent", tok::resolved_at_call_site(at));
    const tok::TokenStream object = object_of(move(binding), source_taken_as_is(field, true, params), at);
    tok::TokenStream call;
    forward.place(call, at, {{"object", object}, {"request", request}});
    transparent_arm.emit(
        arms, tok::call_site,
        {{"cfg", variant.cfgs}, {"ty", ty}, {"variant", variant.ident}, {"member", member}, {"forward", call}});
    return true;
  }
  const Field* backtrace = backtrace_field(variant);
  if (backtrace == nullptr) {
    if (variant.cfgs.empty()) return false;
    no_backtrace.emit(arms, tok::call_site, {{"cfg", variant.cfgs}, {"ty", ty}, {"variant", variant.ident}});
    return true;
  }
  const Field* source = source_field(variant);
  const tok::TokenStream backtrace_member = member_tokens(backtrace->member);
  // A field chosen as backtrace for its type may be the source field itself (a source type
  // named `Backtrace`); binding it twice in one pattern would not compile, so that case is
  // forwarded to the source alone, as it is for a marked field and for structs.
  const bool same_field = source != nullptr && source->member == backtrace->member;
  if (source != nullptr && !same_field && backtrace->attrs.backtrace == nullptr) {
    const tok::TokenStream source_member = member_tokens(source->member);
    tok::TokenStream source_part;
    source_provide(*source, member_span(source->member), request, params, source_part);
    tok::TokenStream self_part;
    self_provide(*backtrace, request, self_part);
    source_and_own.emit(arms, tok::call_site,
                        {{"cfg", variant.cfgs},
                         {"ty", ty},
                         {"variant", variant.ident},
                         {"backtrace", backtrace_member},
                         {"source", source_member},
                         {"source_provide", source_part},
                         {"self_provide", self_part}});
  } else if (same_field) {
    tok::TokenStream source_part;
    source_provide(*backtrace, member_span(backtrace->member), request, params, source_part);
    source_is_backtrace.emit(arms, tok::call_site,
                             {{"cfg", variant.cfgs},
                              {"ty", ty},
                              {"variant", variant.ident},
                              {"backtrace", backtrace_member},
                              {"source_provide", source_part}});
  } else {
    tok::TokenStream self_part;
    self_provide(*backtrace, request, self_part);
    own_only.emit(arms, tok::call_site,
                  {{"cfg", variant.cfgs},
                   {"ty", ty},
                   {"variant", variant.ident},
                   {"backtrace", backtrace_member},
                   {"self_provide", self_part}});
  }
  return true;
}

tok::TokenStream provide_method(const Enum& input, const ParamsInScope& params) {
  static const quote::Template method(R"(
    fn provide<'_request>(&'_request self, $request: &mut faultmark::__private::Request<'_request>) {
        match self {
            $arms
        }
    }
  )");
  tok::TokenStream request;
  request.push_ident("request", tok::call_site);
  static const quote::Template nothing(R"( _ => {} )");
  tok::TokenStream arms;
  bool others = false;
  for (const Variant& variant : input.variants) {
    if (!provide_arm(variant, input.ident, request, params, arms)) others = true;
  }
  if (others) nothing.emit(arms, tok::call_site);
  return method.make(tok::call_site, {{"request", request}, {"arms", arms}});
}

// Whether some variant gives `provide` something to do: a backtrace field, or a transparent
// field to forward to.
bool has_provide(const Enum& input) {
  for (const Variant& variant : input.variants) {
    if (variant.attrs.transparent || backtrace_field(variant) != nullptr) return true;
  }
  return false;
}

// The type checks of the enum's checked backtrace fields, one match arm per variant that has one.
tok::TokenStream backtrace_check(const Enum& input, const ImplHeader& header) {
  static const quote::Template arm(R"(
    $cfg $ty::$variant {$member: $binding, ..} => {
        $check
    }
  )");
  // The arm for the other variants only where there are others, since a crate may deny the lint
  // of an unreachable one.
  static const quote::Template checks(R"(
    match self {
        $arms
        $others
    }
  )");
  static const quote::Template others(R"( _ => {} )");
  tok::TokenStream arms;
  bool every_variant = true;
  for (const Variant& variant : input.variants) {
    const Field* backtrace = checked_backtrace(variant.fields, static_cast<bool>(variant.attrs.transparent));
    if (backtrace == nullptr) {
      every_variant = false;
      continue;
    }
    const tok::Span at = field_span(*backtrace);
    const tok::TokenStream binding = local_at("backtrace", at);
    tok::TokenStream check;
    check_backtrace(*backtrace, binding, local_at("inner", at), check);
    arm.emit(arms, tok::call_site,
             {{"cfg", variant.cfgs},
              {"ty", input.ident},
              {"variant", variant.ident},
              {"member", member_tokens(backtrace->member)},
              {"binding", binding},
              {"check", check}});
  }
  if (arms.empty()) return {};
  const tok::TokenStream rest = every_variant ? tok::TokenStream() : others.make(tok::call_site);
  return backtrace_check_impl(header, checks.make(tok::call_site, {{"arms", arms}, {"others", rest}}));
}

}  // namespace

tok::TokenStream impl_enum(const Enum& input, const Options& options) {
  const TypeImpls impls(input.ident, *input.generics, input.deprecated);
  const ImplHeader& header = impls.header;
  const BoundTokens& bt = impls.bt;
  InferredBounds error_bounds;

  ErrorImplParts parts;
  if (has_source(input)) parts.source_method = source_method(input, error_bounds, bt, impls.params);
  if (options.provide && has_provide(input)) parts.provide_method = provide_method(input, impls.params);
  if (has_display(input)) enum_display_impl(input, header, bt, parts.display_impl);
  for (const Variant& variant : input.variants) variant_from_impl(variant, header, parts.from_impls);
  tok::TokenStream out = error_impl(header, error_bounds, bt, parts);
  out.append(backtrace_check(input, header));
  return out;
}

}  // namespace faultmark
