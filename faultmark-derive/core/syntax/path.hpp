// Paths and generic arguments, as they appear in types.
#pragma once

#include "../base/vec.hpp"
#include "cursor.hpp"

namespace faultmark::syn {

struct Type;

enum class ArgKind : unsigned char { Lifetime, Type, Const, AssocType, AssocConst, Constraint };

struct GenericArgument {
  ArgKind kind = ArgKind::Type;
  tok::Range tokens;
  // Lifetime: the identifier after the quote. AssocType/AssocConst/Constraint: the name.
  const tok::Token* ident = nullptr;
  // Type: the argument. AssocType: the bound type. Otherwise empty.
  Vec<Type> ty;
};

enum class ArgsKind : unsigned char { None, AngleBracketed, Parenthesized };

struct PathArguments {
  ArgsKind kind = ArgsKind::None;
  tok::Range tokens;  // `<...>` (with a leading `::` when written) or `(...) -> R`
  // AngleBracketed: the arguments in order. Parenthesized: not looked into (empty).
  Vec<GenericArgument> args;
};

struct PathSegment {
  const tok::Token* ident = nullptr;
  PathArguments arguments;
};

struct Path {
  bool leading_colon = false;
  Vec<PathSegment> segments;
  tok::Range tokens;

  // The identifier when the path is one segment without arguments and without leading `::`.
  const tok::Token* get_ident() const;
};

}  // namespace faultmark::syn
