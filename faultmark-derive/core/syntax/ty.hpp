// Types: the full type grammar.
//
// Every node keeps the range of input tokens it was parsed from, so printing a type is copying
// that range, spans included. Nesting is bounded by `max_depth`: past it the parse fails with a
// compile error instead of exhausting the stack.
#pragma once

#include "../base/vec.hpp"
#include "cursor.hpp"
#include "path.hpp"

namespace faultmark::syn {

enum class TypeKind : unsigned char {
  Path,         // `a::B<C>`, `<T as Tr>::A`
  Reference,    // `&'a mut T`
  Ptr,          // `*const T`
  Slice,        // `[T]`
  Array,        // `[T; N]`
  Tuple,        // `()`, `(A,)`, `(A, B)`
  BareFn,       // `fn(A) -> B`, `for<'a> unsafe extern "C" fn(...)`
  TraitObject,  // `dyn A + B`, and bare trait objects with `+`
  ImplTrait,    // `impl A + B`
  Paren,        // `(T)`
  Macro,        // `m!(...)`
  Never,        // `!`
  Infer,        // `_`
};

struct Type {
  TypeKind kind = TypeKind::Infer;
  tok::Range tokens;
  // Path: the path; with a qualified self (`<X as Y>::Z`) `has_qself` is set and `elems[0]` is X.
  Path path;
  bool has_qself = false;
  // With `has_qself`: how many leading segments of `path` name the trait (0 for `<X>::Z`).
  unsigned qself_position = 0;
  // Reference: the identifier after the quote of its lifetime, or nullptr when none is written.
  const tok::Token* lifetime = nullptr;
  // Reference/Ptr/Slice/Array/Paren: the one inner type. Tuple: the elements.
  Vec<Type> elems;
};

inline constexpr unsigned max_depth = 512;

// A type, `+` bounds allowed at the top level (`dyn A + Send`).
Result<Type> parse_type(Cursor& input);
// A type without top-level `+` (as after `as` in an expression, or in `&dyn A`).
Result<Type> parse_type_without_plus(Cursor& input);

// Expression-position paths, for the expression scanner: optional leading `::`, optional
// `<Type as Trait>::`, identifier segments joined by `::`, each optionally followed by turbofish
// arguments `::<...>`.
Status parse_expr_path(Cursor& input);
// Turbofish arguments `::<...>` when the next tokens are `::`; nothing otherwise.
Status parse_turbofish(Cursor& input);

}  // namespace faultmark::syn
