// Generation helpers: field patterns, the source object, From initialisers and option types.
//
// These are the small forms that both generators interpolate. They are templates like the rest
// of the generated code; the only hand-built tokens are those whose text depends on the input
// (the `_N` bindings, integer members), which a template cannot spell.
#include "helpers.hpp"

#include "../base/text_index.hpp"
#include "../base/vec.hpp"
#include "../model/member_span.hpp"
#include "../quote/quote.hpp"

namespace faultmark {

// The name a field has inside generated bodies is decided here for both `fields_pat` and
// `packed_bindings`, so a message reads the same name whether the value comes from a match pattern
// or a `let`. An index such as `0` cannot name a variable, hence the separate tuple text; a named
// field keeps its raw form.
void push_field_binding(const Member& member, tok::TokenStream& out) {
  if (member.named) {
    out.push_binding(member.ident.text, member.ident.span, member.ident.is_raw());
  } else {
    out.push_binding(tuple_binding(member.index), member_span(member));
  }
}

tok::TokenStream source_as_ref(const Field& source, tok::Span span) {
  static const quote::Template as_ref(R"( .as_ref()? )");
  if (!type_is_option(*source.ty)) return {};
  return as_ref.make(span);
}

tok::TokenStream source_object(const tok::TokenStream& reference, tok::Span span) {
  static const quote::Template object(R"( faultmark::__private::source($reference).faultmark_source() )");
  tok::TokenStream out;
  object.place(out, span, {{"reference", reference}});
  return out;
}

tok::TokenStream object_of(tok::TokenStream reference, bool as_is, tok::Span span) {
  return as_is ? reference : source_object(reference, span);
}

namespace {

// A path into the standard library without generic arguments: `::std::…`, `::core::…`,
// `::alloc::…`. Only with the leading `::`: without it, the first name is whatever is in scope
// under it, and a user's module `core` (or `alloc`, or `std`) may hold an alias of a boxed error.
bool is_plain_std_path(const syn::Type& ty) {
  if (ty.kind != syn::TypeKind::Path || ty.has_qself || !ty.path.leading_colon) return false;
  const Vec<syn::PathSegment>& segments = ty.path.segments;
  if (segments.size() < 2) return false;
  const tok::Token* root = segments.front().ident;
  if (root == nullptr || !(root->is_ident("std") || root->is_ident("core") || root->is_ident("alloc"))) return false;
  for (const syn::PathSegment& segment : segments) {
    if (segment.ident == nullptr || segment.arguments.kind != syn::ArgsKind::None) return false;
  }
  return true;
}

}  // namespace

bool source_taken_as_is(const Field& field, bool transparent, const ParamsInScope& params) {
  const syn::Type* inner = transparent ? nullptr : type_parameter_of_option(*field.ty);
  const syn::Type& ty = inner != nullptr ? *inner : *field.ty;
  return params.is_param(ty) || is_plain_std_path(ty);
}

tok::TokenStream member_at(const Member& member, tok::Span span) {
  tok::TokenStream out;
  if (member.named) {
    // Raw where the call site's edition makes the name a keyword, as for a binding of it.
    out.push_binding(member.ident.text, span, member.ident.is_raw());
  } else {
    out.push_integer(member.index, tok::resolved_at_call_site(span));
  }
  return out;
}

tok::Span type_span(const Field& field) {
  const syn::Type* inner = type_parameter_of_option(*field.ty);
  const syn::Type& ty = inner != nullptr ? *inner : *field.ty;
  if (ty.kind == syn::TypeKind::Path && !ty.path.segments.empty() && ty.path.segments.back().ident != nullptr) {
    return ty.path.segments.back().ident->span;
  }
  return ty.tokens.first_span();
}

tok::Span source_type_span(const Field& source) {
  const bool by_name = source.attrs.source == nullptr && source.attrs.from == nullptr;
  return by_name ? member_span(source.member) : type_span(source);
}

void provide_backtrace(const Field& field, const tok::TokenStream& backtrace, const tok::TokenStream& request,
                       tok::TokenStream& out) {
  static const quote::Template optional(R"(
    if let ::core::option::Option::Some(backtrace) = $backtrace {
        $request.provide_ref::<faultmark::__private::Backtrace>(backtrace);
    }
  )");
  static const quote::Template plain(R"(
    $request.provide_ref::<faultmark::__private::Backtrace>($backtrace);
  )");
  // The runtime's wrapper offers the standard `Backtrace` and ignores any other type.
  static const quote::Template by_type(R"(
    faultmark::__private::offer($backtrace).faultmark_offer($request);
  )");
  const quote::Template& form = field.attrs.backtrace == nullptr ? by_type
                                : type_is_option(*field.ty)      ? optional
                                                                 : plain;
  form.emit(out, tok::call_site, {{"backtrace", backtrace}, {"request", request}});
}

tok::Span field_span(const Field& field) {
  return field.member.named ? member_span(field.member) : field.ty->tokens.first_span();
}

tok::TokenStream local_at(StrView name, tok::Span span) {
  tok::TokenStream out;
  out.push_ident(name, tok::resolved_at_mixed_site(span));
  return out;
}

const Field* checked_backtrace(const Vec<Field>& fields, bool transparent) {
  const Field* backtrace = backtrace_field(fields);
  if (backtrace == nullptr || backtrace->attrs.backtrace == nullptr || transparent) return nullptr;
  const Field* source = source_field(fields);
  return source != nullptr && source->member == backtrace->member ? nullptr : backtrace;
}

void check_backtrace(const Field& field, const tok::TokenStream& backtrace, const tok::TokenStream& binding,
                     tok::TokenStream& out) {
  static const quote::Template optional(R"(
    if let ::core::option::Option::Some($binding) = $backtrace {
        let _: $expected = $binding;
    }
  )");
  static const quote::Template plain(R"(
    let _: $expected = $backtrace;
  )");
  static const quote::Template expected(R"( &faultmark::__private::Backtrace )");
  tok::TokenStream expected_type;
  expected.place(expected_type, backtrace_span(field));
  const tok::Span at = field_span(field);
  if (type_is_option(*field.ty)) {
    optional.place(out, at, {{"binding", binding}, {"backtrace", backtrace}, {"expected", expected_type}});
  } else {
    plain.place(out, at, {{"backtrace", backtrace}, {"expected", expected_type}});
  }
}

tok::TokenStream backtrace_check_impl(const ImplHeader& header, const tok::TokenStream& checks) {
  static const quote::Template impl(R"(
    $allow
    #[automatically_derived]
    impl $impl_generics faultmark::__private::BacktraceCheck for $ty $ty_generics $where_clause {
        #[inline]
        fn backtrace_check(&self) {
            $checks
        }
    }
  )");
  if (checks.empty()) return {};
  return impl.make(tok::call_site, {{"allow", header.allow},
                                    {"impl_generics", header.split.impl_generics},
                                    {"ty", header.ty},
                                    {"ty_generics", header.split.ty_generics},
                                    {"where_clause", header.split.where_clause},
                                    {"checks", checks}});
}

const Field& only_field(const Vec<Field>& fields) {
  // `front()` needs a field to exist, so an empty list is raised as an internal error, not as a
  // message for the user.
  if (fields.empty()) throw syn::InternalError{"transparent item without a field reached generation"};
  return fields.front();
}

// Gives the field as a braced pattern or initialiser names it: its identifier, or the integer in
// `0: source`, which Rust accepts for tuple forms too.
tok::TokenStream member_tokens(const Member& member) {
  tok::TokenStream out;
  member.to_tokens(out);
  return out;
}

tok::TokenStream fields_pat(const Vec<Field>& fields) {
  static const quote::Template named(R"( { $members } )");
  static const quote::Template unnamed(R"( ( $vars ) )");
  tok::TokenStream list;
  const bool is_named = fields.empty() || fields.front().member.named;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) list.push_comma();
    push_field_binding(fields[i].member, list);
  }
  if (is_named) return named.make(tok::call_site, {{"members", list}});
  return unnamed.make(tok::call_site, {{"vars", list}});
}

namespace {

bool is_name_char(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Marks the fields named inside the format string's placeholders: a width or precision taken by
// name (`{:>width$}`) is captured from the scope, where it is a field's binding.
void mark_captured(StrView fmt, const TextIndex& bindings, Vec<bool>& used) {
  bool inside = false;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    if (!inside) {
      if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '{') {
        ++i;
      } else if (c == '{') {
        inside = true;
      }
      continue;
    }
    if (c == '}') {
      inside = false;
    } else if (is_name_char(c)) {
      std::size_t end = i;
      while (end < fmt.size() && is_name_char(fmt[end])) ++end;
      // Only a width or precision by name (`w$`) is captured: a name before the `:` became an
      // argument in the rewrite, and any other word of a spec is a fill or a trait (`{a:x}`).
      if (end < fmt.size() && fmt[end] == '$') {
        const std::size_t position = bindings.find(StrView(fmt.data() + i, end - i));
        if (position != TextIndex::npos) used[position] = true;
      }
      i = end - 1;
    }
  }
}

}  // namespace

Vec<bool> fields_named_by(const Vec<Field>& fields, const Display& display) {
  // The arguments hold every name the message uses but those captured by a placeholder's width
  // or precision: the user's own, those the placeholders were given, and for a function every
  // field. A name in the arguments that only looks like a binding (`a.x`) binds a field
  // needlessly, which costs a copy of a `Copy` field and is refused for any other, as the copy
  // would be in a hand-written impl.
  TextIndex bindings;
  for (const Field& field : fields) {
    bindings.insert(field.member.named ? Str(field.member.ident.text) : tuple_binding(field.member.index));
  }
  Vec<bool> used(fields.size(), false);
  for (const tok::Token& t : display.args.tokens) {
    if (!t.is_ident()) continue;
    const std::size_t position = bindings.find(t.text);
    if (position != TextIndex::npos) used[position] = true;
  }
  if (!display.is_function()) mark_captured(display.fmt_value.view(), bindings, used);
  return used;
}

// Mixed-site hygiene keeps this local apart from a user's binding spelled the same. The `fmt`
// parameter and its uses must both take the name from here, or they would not resolve to each
// other.
tok::TokenStream formatter_local() {
  static const quote::Template formatter(R"( __formatter )");
  return formatter.make(tok::mixed_site);
}

tok::TokenStream packed_bindings(const Vec<Field>& fields, const Display& display) {
  static const quote::Template binding(R"(
    let $binding = &{ self.$member };
  )");
  const Vec<bool> used = fields_named_by(fields, display);
  tok::TokenStream out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!used[i]) continue;
    const Member& member = fields[i].member;
    tok::TokenStream name;
    push_field_binding(member, name);
    // At the member, so that copying a field that is not `Copy` is reported at the field, and
    // resolved where the generated code is, whoever wrote the field.
    binding.place(out, member_span(member), {{"binding", name}, {"member", member_tokens(member)}});
  }
  return out;
}

tok::TokenStream lint_allows(bool deprecated) {
  static const quote::Template allow(R"( #[allow(deprecated)] )");
  if (!deprecated) return {};
  return allow.make(tok::call_site);
}

TypeImpls::TypeImpls(const tok::Token& ident, const syn::Generics& generics, bool deprecated)
    : split(syn::split_for_impl(generics)),
      allow(lint_allows(deprecated)),
      header{ident, split, generics, allow},
      bt(generics),
      params(generics) {}

tok::TokenStream from_initializer(const Field& from_field, const Field* backtrace_field) {
  static const quote::Template initializer(R"(
    {
        $from_member: $some_source,
        $backtrace
    }
  )");
  static const quote::Template some_source(R"( ::core::option::Option::Some(source) )");
  static const quote::Template plain_source(R"( source )");
  // The backtrace type is the runtime's, which only a build with its `std` feature has: its name
  // is shown at the field's type (and resolved at the call site, as the rest of the path), so
  // that a build without the feature is told so at the field.
  static const quote::Template optional_backtrace(R"(
    $backtrace_member: ::core::option::Option::Some(faultmark::__private::$backtrace::capture()),
  )");
  static const quote::Template plain_backtrace(R"(
    $backtrace_member: ::core::convert::From::from(faultmark::__private::$backtrace::capture()),
  )");

  const tok::TokenStream from_member = member_tokens(from_field.member);
  const tok::TokenStream source = (type_is_option(*from_field.ty) ? some_source : plain_source).make(tok::call_site);
  tok::TokenStream backtrace;
  if (backtrace_field != nullptr) {
    const tok::TokenStream backtrace_member = member_tokens(backtrace_field->member);
    tok::TokenStream backtrace_type;
    backtrace_type.push_ident("Backtrace", tok::resolved_at_call_site(backtrace_field->ty->tokens.begin->span));
    const quote::Template& form = type_is_option(*backtrace_field->ty) ? optional_backtrace : plain_backtrace;
    form.emit(backtrace, tok::call_site, {{"backtrace_member", backtrace_member}, {"backtrace", backtrace_type}});
  }
  return initializer.make(tok::call_site,
                          {{"from_member", from_member}, {"some_source", source}, {"backtrace", backtrace}});
}

BoundTokens::BoundTokens(const syn::Generics& generics) {
  if (!generics.has_type_params()) return;
  static const quote::Template self_template(R"( Self )");
  static const quote::Template error_template(R"( faultmark::__private::Error )");
  static const quote::Template error_static_template(R"( faultmark::__private::Error + 'static )");
  self_ty = self_template.make(tok::call_site);
  error = error_template.make(tok::call_site);
  error_static = error_static_template.make(tok::call_site);
  for (int t = 0; t < trait_count; ++t) trait_to_tokens(static_cast<Trait>(t), traits[t]);
}

tok::TokenStream error_impl(const ImplHeader& header, InferredBounds& bounds, const BoundTokens& bt,
                            const ErrorImplParts& parts) {
  static const quote::Template impl(R"(
    $allow
    #[automatically_derived]
    impl $impl_generics faultmark::__private::Error for $ty $ty_generics $error_where_clause {
        $source_method
        $provide_method
    }
    $display_impl
    $from_impls
  )");
  if (header.generics.has_type_params()) {
    bounds.insert(bt.self_ty.range(), bt.traits[static_cast<int>(Trait::Debug)].range());
    bounds.insert(bt.self_ty.range(), bt.traits[static_cast<int>(Trait::Display)].range());
  }
  const tok::TokenStream where_clause = bounds.augment_where_clause(header.generics);
  return impl.make(tok::call_site, {{"allow", header.allow},
                                    {"impl_generics", header.split.impl_generics},
                                    {"ty", header.ty},
                                    {"ty_generics", header.split.ty_generics},
                                    {"error_where_clause", where_clause},
                                    {"source_method", parts.source_method},
                                    {"provide_method", parts.provide_method},
                                    {"display_impl", parts.display_impl},
                                    {"from_impls", parts.from_impls}});
}

void insert_display_bound(InferredBounds& bounds, const Field& field, Trait trait, const BoundTokens& tokens) {
  if (field.contains_generic) {
    bounds.insert(field.ty->tokens, tokens.traits[static_cast<int>(trait)].range());
  }
}

void insert_display_bounds(InferredBounds& bounds, const ImpliedBounds& implied, const Vec<Field>& fields,
                           const BoundTokens& tokens) {
  implied.for_each([&](std::size_t index, Trait trait) {
    if (index < fields.size()) insert_display_bound(bounds, fields[index], trait, tokens);
  });
}

}  // namespace faultmark
