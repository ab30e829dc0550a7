// The derive input: the item a derive is attached to.
#pragma once

#include "../base/move_only.hpp"
#include "../base/vec.hpp"
#include "attr.hpp"
#include "generics.hpp"
#include "ty.hpp"

namespace faultmark::syn {

enum class FieldsStyle : unsigned char { Named, Unnamed, Unit };

struct Field {
  tok::Range tokens;  // first attribute (else visibility, name or type) through the type
  Vec<Attribute> attrs;
  tok::Range vis;
  const tok::Token* ident = nullptr;  // nullptr for a tuple field
  Type ty;
};

struct Fields {
  FieldsStyle style = FieldsStyle::Unit;
  const tok::Token* group = nullptr;  // the Open token of `{...}` or `(...)`; nullptr for unit
  Vec<Field> fields;
};

struct Variant {
  tok::Range tokens;  // first attribute (else name) through the fields and discriminant
  Vec<Attribute> attrs;
  const tok::Token* ident = nullptr;
  Fields fields;
  tok::Range discriminant;  // after `=`; empty when none
};

enum class DataKind : unsigned char { Struct, Enum, Union };

struct DeriveInput {
  tok::Range tokens;  // the whole item
  Vec<Attribute> attrs;
  tok::Range vis;
  const tok::Token* keyword = nullptr;  // `struct`, `enum` or `union`
  const tok::Token* ident = nullptr;
  Generics generics;  // with its where clause
  DataKind kind = DataKind::Struct;
  Fields fields;          // struct and union
  Vec<Variant> variants;  // enum
  MoveOnly not_copyable;  // the models point into it
};

// Parses the whole stream as one derive input; every token must be consumed. The result points
// into `input`, which must outlive it and stay unchanged.
Result<DeriveInput> parse_derive_input(const tok::TokenStream& input);

}  // namespace faultmark::syn
