// The input model: the derived type as a struct with fields or an enum with variants with
// fields, each element with its recognised attributes. Validation and the generators read it
// rather than the attribute lists, so each attribute is recognised once, here, and its errors
// come in source order. The model points into the parsed derive input instead of copying it,
// since the parse outlives every use of the model within the call (`MoveOnly` keeps a copy from
// dangling); identifiers are copied, a token being a plain value.
#pragma once

#include <cstdint>

#include "../base/move_only.hpp"
#include "../base/str.hpp"
#include "../base/vec.hpp"
#include "../syntax/derive.hpp"
#include "attrs.hpp"
#include "type_params.hpp"

namespace faultmark {

// How a field is named in a field access or pattern: its identifier, or its tuple index.
struct Member {
  bool named = false;
  tok::Token ident;                 // named: the field's identifier
  std::uint32_t index = 0;          // unnamed: the position
  tok::Span span = tok::call_site;  // unnamed: the inherited span (the identifier's own otherwise)

  // The identifier, or one unsuffixed integer literal of the index carrying `span`.
  void to_tokens(tok::TokenStream& out) const;
  // Same identifier text (and rawness), or same index; spans play no part.
  bool operator==(const Member& other) const;
  bool operator!=(const Member& other) const { return !(*this == other); }
};

struct Field {
  const syn::Field* original = nullptr;
  Attrs attrs;
  Member member;
  const syn::Type* ty = nullptr;
  bool contains_generic = false;
  MoveOnly not_copyable;  // points into the syntax tree
};

struct Variant {
  const syn::Variant* original = nullptr;
  Attrs attrs;
  tok::Token ident;
  Vec<Field> fields;
  // The variant's `#[cfg(...)]` attributes, in order, copied onto everything generated for it.
  // The compiler evaluates cfg before a derive runs, so only tools that hand over unconfigured
  // source (faultmark-expand) bring any here.
  tok::TokenStream cfgs;
  MoveOnly not_copyable;  // points into the syntax tree
};

struct Struct {
  Attrs attrs;
  tok::Token ident;
  const syn::Generics* generics = nullptr;
  Vec<Field> fields;
  // `#[repr(packed)]` in any form: its fields may be unaligned, so no reference to one may be taken.
  bool packed = false;
  // An attribute of the struct or of a field names `deprecated` (see `Enum::deprecated`).
  bool deprecated = false;
  MoveOnly not_copyable;  // points into the syntax tree
};

struct Enum {
  Attrs attrs;
  tok::Token ident;
  const syn::Generics* generics = nullptr;
  Vec<Variant> variants;
  // An attribute of the enum, of a variant or of a field names `deprecated`: `#[deprecated]`,
  // which makes the generated code's uses of the item warn, or a lint attribute such as
  // `#[allow(deprecated)]`, which the user wrote for something deprecated the item names. Only
  // then do the generated impls allow the lint, so that a crate forbidding it builds.
  bool deprecated = false;
  MoveOnly not_copyable;  // points into the syntax tree
};

// Completes a format-string message once the fields it is written over are known: checks it and
// rewrites its shorthand (the format-string layer's `complete_message`). `owner` names the type,
// or `Enum::Variant`, in its errors.
using CompleteMessage = Status (*)(Display& display, const Vec<Field>& fields, StrView owner);

// The derived type: a struct or an enum, and which one is the only way in. Both share one room,
// since an input is one of them and never both; the accessors give the one it holds and null
// for the other, and `visit` hands it to a function that takes either, so that no reader can
// take the empty fields of the kind the input is not. Like every value of the core it has no
// destructor (see base/arena.hpp), so the room holds no cleanup to run for the kind it left.
class Input {
 public:
  // An empty struct, until `from_syntax` builds it.
  Input() : struct_() {}
  Input(Input&& other) noexcept;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  bool is_enum() const { return kind_ == Kind::Enum; }
  const Struct* as_struct() const { return kind_ == Kind::Struct ? &struct_ : nullptr; }
  Struct* as_struct() { return kind_ == Kind::Struct ? &struct_ : nullptr; }
  const Enum* as_enum() const { return kind_ == Kind::Enum ? &enum_ : nullptr; }
  Enum* as_enum() { return kind_ == Kind::Enum ? &enum_ : nullptr; }
  // `f(the struct)` or `f(the enum)`; both calls must return the same type.
  template <class F>
  decltype(auto) visit(F&& f) const {
    if (kind_ == Kind::Enum) return f(enum_);
    return f(struct_);
  }

  // Builds the model of `node` in place in `input`, a fresh one. A union fails with "union as
  // errors are not supported" on the whole derive input.
  static Status from_syntax(const syn::DeriveInput& node, Input& input, CompleteMessage complete_message);

 private:
  enum class Kind : unsigned char { Struct, Enum };
  Kind kind_ = Kind::Struct;
  union {
    Struct struct_;  // Kind::Struct
    Enum enum_;      // Kind::Enum
  };
};

}  // namespace faultmark
