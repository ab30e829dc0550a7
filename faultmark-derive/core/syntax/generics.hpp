// Generic parameters, where clauses, and their split for an impl header.
#pragma once

#include "../base/inline.hpp"
#include "../base/vec.hpp"
#include "cursor.hpp"

namespace faultmark::syn {

enum class ParamKind : unsigned char { Lifetime, Type, Const };

struct GenericParam {
  ParamKind kind = ParamKind::Type;
  tok::Range tokens;                  // the whole parameter: attributes, name, bounds, default
  tok::Range head;                    // what an impl header declares: `tokens` without `= default`
  tok::Range name;                    // `'a`, `T` or `N`
  const tok::Token* ident = nullptr;  // T or N; for a lifetime the identifier after the quote
  tok::Range default_value;           // after `=`; empty when none
};

struct WhereClause {
  const tok::Token* where_token = nullptr;  // nullptr: no where clause written
  tok::Range tokens;                        // `where` through the last predicate, trailing comma included
  Vec<tok::Range> predicates;               // each predicate, without its comma
  bool trailing_comma = false;

  FAULTMARK_INLINE bool present() const { return where_token != nullptr; }
};

struct Generics {
  tok::Range tokens;  // `<...>`; empty when not written
  Vec<GenericParam> params;
  WhereClause where_clause;

  bool has_type_params() const;
};

// `<...>` when the next token is `<`; empty generics otherwise. Does not read a where clause.
Result<Generics> parse_generics(Cursor& input);
// `where ...` up to (not including) a top-level brace group or `;` or the end.
Result<WhereClause> parse_where_clause(Cursor& input);

// The three printed forms of an impl header:
// impl_generics: `<` lifetimes, then type and const parameters in declared order, each with its
//   attributes and bounds and without default, `>`; nothing when there are no parameters.
// ty_generics: the same parameters by name only; nothing when there are none.
// where_clause: the type's own where clause as written; nothing when absent or without predicates.
struct SplitGenerics {
  tok::TokenStream impl_generics;
  tok::TokenStream ty_generics;
  tok::TokenStream where_clause;
};
SplitGenerics split_for_impl(const Generics& generics);

}  // namespace faultmark::syn
