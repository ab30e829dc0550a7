// Pieces shared by the struct and enum generators, and the builders the enum generator splits
// its output into.
//
// Every piece is built by a quoter template with call-site span unless it says otherwise, and
// interpolated input tokens keep their spans. Type pieces are returned as ranges into the derive
// input rather than copies: a type is printed by copying the tokens it was parsed from, so a view
// is all the caller needs, and the input outlives every expansion.
#pragma once

#include "../base/vec.hpp"
#include "../model/ast.hpp"
#include "../model/type_params.hpp"
#include "../quote/quote.hpp"
#include "../syntax/generics.hpp"
#include "../tokens/token.hpp"
#include "../valid/prop.hpp"
#include "bounds.hpp"

namespace faultmark {

// The local a field is bound to: its own name, or `_N` for a tuple field, shown at the member
// and resolved at the call site, where every use of it in the message resolves too.
void push_field_binding(const Member& member, tok::TokenStream& out);

// The pattern after a struct's or variant's path that binds every field: `{}`, `{ a, b }` (the
// fields' own names) or `(_0, _1)`. Each binding is shown at its member and resolved at the call
// site (tok::TokenStream::push_binding), as every generated use of it is.
tok::TokenStream fields_pat(const Vec<Field>& fields);

// For each field, whether the message names its binding: in its arguments (every field, for a
// function) or as a width or precision its placeholders capture.
Vec<bool> fields_named_by(const Vec<Field>& fields, const Display& display);

// `__formatter`, the formatter parameter of the generated `fmt`, at the mixed site: no name of
// the user's reaches it and no field binding shadows it.
tok::TokenStream formatter_local();

// For a packed struct, whose fields cannot be bound by reference: `let x = &{ self.x };` (`_N`
// for a tuple field) for each field the message's arguments name, copying the field, so that a
// message naming only `Copy` fields, or none, compiles. Fields it does not name are not bound.
tok::TokenStream packed_bindings(const Vec<Field>& fields, const Display& display);

// The braced initialiser list of the struct literal a generated `from(source)` builds: the from
// field from `source`, and a distinct backtrace field (when given) from a captured backtrace.
tok::TokenStream from_initializer(const Field& from_field, const Field* backtrace_field);

// `.as_ref()?` at `span` when the source's type is an `Option`, else nothing: what makes a
// binding to an optional source (`&Option<E>`, whose inherent `as_ref` no trait method can
// displace) a reference to the error, returning early on `None`.
tok::TokenStream source_as_ref(const Field& source, tok::Span span);

// `faultmark::__private::source($reference).faultmark_source()`: the field that `reference`
// borrows as something that coerces to `&(dyn std::error::Error + 'static)` (its object, for a
// pointer such as `Box<dyn Error>`), or the field itself, for the compiler to reject in the
// coercion that follows with its own message. Shown at `span`, resolved at the call site.
tok::TokenStream source_object(const tok::TokenStream& reference, tok::Span span);
// `reference` itself where the field is taken as it is (`source_taken_as_is`), else its
// `source_object` shown at `span`.
tok::TokenStream object_of(tok::TokenStream reference, bool as_is, tok::Span span);

// Whether a source field, or the field a transparent type forwards to, is taken as it is rather
// than through `source_object`: when its type as the generated code takes it (the `E` of an
// optional source's `Option<E>`; a transparent field's whole type) can be no pointer to an error
// object. That is one of the type's parameters, which the impl bounds by the error trait, or a
// path into the standard library written from `::std`, `::core` or `::alloc`
// (`::std::io::Error`) with no generic argument anywhere, since no such type derefs to a
// `dyn Error`. A name written otherwise (`io::Error`, `Error`, and `std::io::Error` too, whose
// `std` may be a user's module) may be a user's alias of a `Box<dyn Error>`, and so is wrapped.
// Either kind that is no error meets the same coercion, with the compiler's own message at the
// field's type. The wrapper's three levels of method lookup are the largest cost of the output
// to the compiler that this saves.
bool source_taken_as_is(const Field& field, bool transparent, const ParamsInScope& params);

// The member of a field taken as it is, shown at `span` and resolved at the call site, as every
// token of the expression that takes it is: that expression is what the return type coerces,
// and so is shown where the wrapper's call was, at the field's type, where a type that is no
// error is reported.
tok::TokenStream member_at(const Member& member, tok::Span span);

// Where an error about the type of a field points: the identifier of its type's last path
// segment (`PathBuf` in `std::path::PathBuf`, the `E` of `Option<E>` since the option is looked
// through), else the type's first token.
tok::Span type_span(const Field& field);
// Where an error about a source field's type points: its name when only its name `source` made
// it the source, so that the user sees why it must be an error; else its type (`type_span`).
tok::Span source_type_span(const Field& source);

// Offers a backtrace field through `request`; `backtrace` is a reference to the field (the arm's
// binding, `&self.field`). A field marked #[backtrace] is offered as it is, unwrapped first when
// it is an `Option`: the type check (check_backtrace) holds it to being a backtrace on every
// compiler. A field taken for its type's name is offered only when that type is the standard
// `Backtrace` (the support traits pick a no-op for any other), since another crate's
// `Backtrace` is an ordinary field where `provide` is not generated, and must stay one where it
// is.
void provide_backtrace(const Field& field, const tok::TokenStream& backtrace, const tok::TokenStream& request,
                       tok::TokenStream& out);

// Where an error about a field as a whole goes: its name, or its type for a tuple field, which
// has no name.
tok::Span field_span(const Field& field);

// A local of the generated code at `span`, resolved at the mixed site, where no name of the
// user's reaches it.
tok::TokenStream local_at(StrView name, tok::Span span);

// The marked backtrace field that `provide` offers as it is, which check_backtrace holds to being
// a backtrace; nullptr when there is none: a field that is also the source is asked instead, and
// the field of a transparent type forwarded to.
const Field* checked_backtrace(const Vec<Field>& fields, bool transparent);

// The type check of that field: the coercion that `provide` makes of `backtrace` (a reference to
// the field), to `&Backtrace`, through the `Option` for an optional field, with `binding` the
// local that unwraps it. Emitted on every compiler, with or without `provide`, so that a field
// that cannot be offered is an error everywhere, not only where a feature of some crate of the
// build turns `provide` on. Shown at field_span, where the compiler's mismatch then names the
// field's type, with the attribute as the reason for the expected type.
void check_backtrace(const Field& field, const tok::TokenStream& backtrace, const tok::TokenStream& binding,
                     tok::TokenStream& out);

// The single field of a transparent struct or variant. Validation guarantees it; a model
// without one is our own bug and is reported as an internal error, not a crash.
const Field& only_field(const Vec<Field>& fields);

// A member as tokens: its identifier, or an unsuffixed integer with the member's span.
tok::TokenStream member_tokens(const Member& member);

// Bounds and subjects the generators record in InferredBounds; all call-site spans. Only a type
// with type parameters gets bounds, so for any other these stay empty, unused: a derive on a
// plain type pays nothing for them.
struct BoundTokens {
  tok::TokenStream self_ty;              // `Self`
  tok::TokenStream error;                // `faultmark::__private::Error`
  tok::TokenStream error_static;         // `faultmark::__private::Error + 'static`
  tok::TokenStream traits[trait_count];  // `::core::fmt::Debug`, ... in Trait order

  explicit BoundTokens(const syn::Generics& generics);
};

// What every impl header of one type shares.
struct ImplHeader {
  const tok::Token& ty;  // the type's identifier
  const syn::SplitGenerics& split;
  const syn::Generics& generics;  // for augment_where_clause
  const tok::TokenStream& allow;  // the lint attributes of every impl (`lint_allows`)
};

// The attributes before every generated impl of a type: `#[allow(deprecated)]` when the type
// names something deprecated (`Struct::deprecated`), and nothing else, since an allow of a lint
// the user's crate forbids is itself an error. Generated code trips no other lint: its own paths
// and bindings carry the derive's call site as their context, where the compiler lints neither a
// needless qualification nor an unused binding (as a macro's output, from 1.63 on at least);
// only the user's tokens it repeats (the type, its variants and fields) are linted as theirs.
tok::TokenStream lint_allows(bool deprecated);

// What every impl of one type is written with, made once per derive: the generics split for the
// impl headers, the lint attributes, the header that holds both, and the bound tokens. The header
// refers to the members before it, so the whole is neither copied nor moved.
struct TypeImpls {
  TypeImpls(const tok::Token& ident, const syn::Generics& generics, bool deprecated);
  TypeImpls(const TypeImpls&) = delete;
  TypeImpls& operator=(const TypeImpls&) = delete;

  syn::SplitGenerics split;
  tok::TokenStream allow;
  ImplHeader header;
  BoundTokens bt;
  ParamsInScope params;  // for source_taken_as_is
};

// What the `Error` impl holds, and the impls that follow it.
struct ErrorImplParts {
  tok::TokenStream source_method;
  tok::TokenStream provide_method;
  tok::TokenStream display_impl;
  tok::TokenStream from_impls;
};

// The `Error` impl followed by the other impls. Its where clause is the type's own
// with the predicates `bounds` recorded; a generic type also gets `Self: Debug` and
// `Self: Display` there, recorded last.
tok::TokenStream error_impl(const ImplHeader& header, InferredBounds& bounds, const BoundTokens& bt,
                            const ErrorImplParts& parts);

// Records the field's type with the bound `trait` when it mentions a type parameter.
void insert_display_bound(InferredBounds& bounds, const Field& field, Trait trait, const BoundTokens& tokens);
// Records, for each implied (field, trait) pair in order, the field's type when it mentions a
// type parameter. Pairs whose index names no field are skipped.
void insert_display_bounds(InferredBounds& bounds, const ImpliedBounds& implied, const Vec<Field>& fields,
                           const BoundTokens& tokens);

// The impl that holds the backtrace checks of a type, over `self`: a method of the runtime's
// `BacktraceCheck` that is never called and, being inline, never compiled to code, but is
// type-checked like any other. An impl adds no name, and draws no lint that the Error impl does
// not. Nothing when there are no checks.
tok::TokenStream backtrace_check_impl(const ImplHeader& header, const tok::TokenStream& checks);

// The enum's Display impl (one arm per variant). Emitted only when the enum has a display.
void enum_display_impl(const Enum& input, const ImplHeader& header, const BoundTokens& bounds, tok::TokenStream& out);

// The struct's From impl for its from field.
void struct_from_impl(const Struct& input, const Field& from, const ImplHeader& header, tok::TokenStream& out);
// One variant's From impl; nothing when the variant has no from field.
void variant_from_impl(const Variant& variant, const ImplHeader& header, tok::TokenStream& out);

}  // namespace faultmark
