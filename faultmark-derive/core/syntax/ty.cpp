// Types and bounds.
//
// One function per type form, chosen by the first token; none of them backtracks except over a
// fixed number of tokens, so a type is read in time linear in its length. Whether a top-level
// `+` belongs to the type is a property of the place the type stands in, so it is threaded
// through as the grammar variant (`Plus`), and `parse_type` / `parse_type_without_plus` are
// the two entry points. Every nested type is read at `depth + 1` into a node its parent owns
// (see grammar.hpp), and each form is kept out of line so that a nesting level's frame holds
// only what its own form needs.
//
// Nodes keep their token range; forms the rest of the system does not look into (function
// pointers, trait objects, `impl` types, macros) are checked and then kept as a range only.

#include "../base/move.hpp"
#include "attr.hpp"
#include "grammar.hpp"
#include "ident.hpp"

// Inlined into the dispatcher, every form's locals would sit in every level's frame.
#define FAULTMARK_SYN_STEP [[gnu::noinline]]

namespace faultmark::syn {

namespace detail {

namespace {

enum class Plus : bool { Excluded, Allowed };

bool parse_any_type(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error);

// `out` becomes a node of this kind spanning from `start` to the cursor.
bool finish(Type& out, TypeKind kind, const Cursor& start, const Cursor& end) {
  out.kind = kind;
  out.tokens = start.until(end);
  return true;
}

// A nested type read into a new last element of `out.elems`.
bool parse_elem(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  out.elems.emplace_back();
  return parse_any_type(input, depth + 1, plus, out.elems.back(), error);
}

// A nested type that is checked but not kept.
FAULTMARK_SYN_STEP bool skip_nested(Cursor& input, unsigned depth, Plus plus, Error& error) {
  Type scratch;
  return parse_any_type(input, depth + 1, plus, scratch, error);
}

// The keywords a function pointer type can start with (after any `for<...>`).
bool starts_bare_fn(const tok::Token* t) { return is_one_of(t, "fn unsafe extern"); }

bool can_begin_bound(const Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr) return false;
  if (peek_lifetime(input) || input.peek_op("::")) return true;
  if (t->is_open(tok::Delimiter::Parenthesis)) return true;
  if (t->is_punct('?') || t->is_punct('~')) return true;
  return is_path_segment_ident(*t) || is_one_of(t, "for const async use");
}

// `[for<...>] [const | ~const] [async] [?] Path`
FAULTMARK_SYN_STEP bool parse_trait_bound(Cursor& input, unsigned depth, Error& error) {
  if (!parse_bound_lifetimes(input, error)) return false;
  if (input.punct('~')) {
    if (!input.keyword("const")) return fail(input, "expected `const`", error);
  } else {
    input.keyword("const");
  }
  input.keyword("async");
  input.punct('?');
  Path path;
  return parse_type_path(input, depth, path, error);
}

// `use<'a, T>`: the parameters an opaque type captures.
bool parse_precise_capture(Cursor& input, Error& error) {
  input.keyword("use");
  if (!input.punct('<')) return fail(input, "expected `<`", error);
  while (!peek_punct(input, '>')) {
    if (parse_lifetime(input) == nullptr && input.any_ident() == nullptr) {
      return fail(input, "expected lifetime or identifier", error);
    }
    if (!parse_list_separator(input, error)) return false;
  }
  input.punct('>');
  return true;
}

// One bound. `names_trait` is set when the bound is a trait (not a lifetime or capture list).
bool parse_bound(Cursor& input, unsigned depth, bool& names_trait, Error& error) {
  names_trait = false;
  if (parse_lifetime(input) != nullptr) return true;
  const tok::Token* t = input.token();
  if (t == nullptr) return fail(input, "expected trait bound", error);
  if (t->is_ident("use")) {
    const tok::Token* next = input.peek_tree(1);
    if (next != nullptr && next->is_punct('<')) return parse_precise_capture(input, error);
  }
  names_trait = true;
  if (t->is_open(tok::Delimiter::Parenthesis)) {
    Cursor inside;
    input.group(tok::Delimiter::Parenthesis, &inside);
    if (!parse_trait_bound(inside, depth, error)) return false;
    if (!inside.eof()) return fail(inside, "expected `)`", error);
    return true;
  }
  return parse_trait_bound(input, depth, error);
}

// The bounds of `dyn`, `impl` and bare trait objects: at least one; with `Plus::Excluded` only
// one. `names_trait` is set when any of them is a trait.
bool parse_object_bounds(Cursor& input, unsigned depth, Plus plus, bool& names_trait, Error& error) {
  names_trait = false;
  bool first = true;
  for (;;) {
    if (!can_begin_bound(input)) {
      if (first) return fail(input, "expected trait bound", error);
      return true;
    }
    bool is_trait = false;
    if (!parse_bound(input, depth, is_trait, error)) return false;
    names_trait = names_trait || is_trait;
    first = false;
    if (plus == Plus::Excluded || !input.punct('+')) return true;
  }
}

// Trait objects and `impl` types: bounds of which at least one names a trait.
FAULTMARK_SYN_STEP bool parse_bounds_type(Cursor& input, const Cursor& start, unsigned depth, Plus plus, TypeKind kind,
                                          Type& out, Error& error) {
  bool names_trait = false;
  if (!parse_object_bounds(input, depth, plus, names_trait, error)) return false;
  if (!names_trait) {
    error = error_spanned(start.until(input), kind == TypeKind::ImplTrait
                                                  ? "at least one trait must be specified"
                                                  : "at least one trait is required for an object type");
    return false;
  }
  return finish(out, kind, start, input);
}

// The parameters of a function pointer: `(a: A, _: B, ...)`.
FAULTMARK_SYN_STEP bool parse_fn_params(Cursor& inside, unsigned depth, Error& error) {
  while (!inside.eof()) {
    if (!skip_outer_attributes(inside, error)) return false;
    Cursor after_name = inside;
    if (after_name.any_ident() != nullptr && peek_single_colon(after_name)) {
      after_name.punct(':');
      inside = after_name;
    }
    if (inside.op("...")) {
      inside.punct(',');
      if (!inside.eof()) return fail(inside, "expected `)`: the variadic parameter comes last", error);
      return true;
    }
    if (!skip_nested(inside, depth, Plus::Allowed, error)) return false;
    if (inside.eof()) return true;
    if (!inside.punct(',')) return fail(inside, "expected `,`", error);
  }
  return true;
}

// `[for<...>] [unsafe] [extern ["abi"]] fn(...) [-> R]`
FAULTMARK_SYN_STEP bool parse_bare_fn(Cursor& input, unsigned depth, Type& out, Error& error) {
  Cursor start = input;
  if (!parse_bound_lifetimes(input, error)) return false;
  input.keyword("unsafe");
  if (input.keyword("extern")) input.literal();
  if (!input.keyword("fn")) return fail(input, "expected `fn`", error);
  Cursor inside;
  if (!input.group(tok::Delimiter::Parenthesis, &inside)) return fail(input, "expected parentheses", error);
  if (!parse_fn_params(inside, depth, error)) return false;
  if (input.op("->")) {
    if (!skip_nested(input, depth, Plus::Excluded, error)) return false;
  }
  return finish(out, TypeKind::BareFn, start, input);
}

// `for<...>` starts a function pointer or a trait bound used as a bare trait object.
bool parse_for(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  Cursor after = input;
  if (!parse_bound_lifetimes(after, error)) return false;
  if (starts_bare_fn(after.token())) return parse_bare_fn(input, depth, out, error);
  Cursor start = input;
  return parse_bounds_type(input, start, depth, plus, TypeKind::TraitObject, out, error);
}

FAULTMARK_SYN_STEP bool parse_reference(Cursor& input, unsigned depth, Type& out, Error& error) {
  Cursor start = input;
  input.punct('&');
  out.lifetime = parse_lifetime(input);
  input.keyword("mut");
  if (!parse_elem(input, depth, Plus::Excluded, out, error)) return false;
  return finish(out, TypeKind::Reference, start, input);
}

FAULTMARK_SYN_STEP bool parse_ptr(Cursor& input, unsigned depth, Type& out, Error& error) {
  Cursor start = input;
  input.punct('*');
  if (input.keyword("const") == nullptr && input.keyword("mut") == nullptr) {
    return fail(input, "expected `mut` or `const` keyword in raw pointer type", error);
  }
  if (!parse_elem(input, depth, Plus::Excluded, out, error)) return false;
  return finish(out, TypeKind::Ptr, start, input);
}

// `[T]` or `[T; N]`; the length is an expression kept as tokens.
FAULTMARK_SYN_STEP bool parse_slice_or_array(Cursor& input, unsigned depth, Type& out, Error& error) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Bracket, &inside);
  if (!parse_elem(inside, depth, Plus::Allowed, out, error)) return false;
  if (inside.eof()) return finish(out, TypeKind::Slice, start, input);
  if (!inside.punct(';')) return fail(inside, "expected `;`", error);
  if (inside.eof()) return fail(inside, "expected array length", error);
  return finish(out, TypeKind::Array, start, input);
}

// `()`, `(T)`, `(T,)`, `(A, B)`; `(Trait) + Send` is a bare trait object.
FAULTMARK_SYN_STEP bool parse_paren_or_tuple(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Parenthesis, &inside);
  if (inside.eof()) return finish(out, TypeKind::Tuple, start, input);
  if (!parse_elem(inside, depth, Plus::Allowed, out, error)) return false;
  if (inside.eof()) {
    const Type& only = out.elems[0];
    bool bound_like = only.kind == TypeKind::Path && !only.has_qself;
    if (plus == Plus::Allowed && bound_like && peek_punct(input, '+')) {
      input.punct('+');
      if (!parse_param_bounds(input, depth, error)) return false;
      out.elems.clear();
      return finish(out, TypeKind::TraitObject, start, input);
    }
    return finish(out, TypeKind::Paren, start, input);
  }
  while (!inside.eof()) {
    if (!inside.punct(',')) return fail(inside, "expected `,`", error);
    if (inside.eof()) break;
    if (!parse_elem(inside, depth, Plus::Allowed, out, error)) return false;
  }
  return finish(out, TypeKind::Tuple, start, input);
}

bool has_arguments(const Path& path) {
  for (const PathSegment& segment : path.segments) {
    if (segment.arguments.kind != ArgsKind::None) return true;
  }
  return false;
}

// A path, and what a path can start: `m!(...)`, and `Trait + Send` where `+` is allowed.
FAULTMARK_SYN_STEP bool parse_path_type(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  Cursor start = input;
  if (!parse_type_path(input, depth, out.path, error)) return false;
  if (peek_punct(input, '!') && !input.peek_op("!=") && !has_arguments(out.path)) {
    const tok::Token* body = input.peek_tree(1);
    if (body != nullptr && body->is_open()) {
      input.punct('!');
      input.bump();
      out.path = Path();
      return finish(out, TypeKind::Macro, start, input);
    }
  }
  if (plus == Plus::Allowed && peek_punct(input, '+')) {
    input.punct('+');
    if (!parse_param_bounds(input, depth, error)) return false;
    out.path = Path();
    return finish(out, TypeKind::TraitObject, start, input);
  }
  return finish(out, TypeKind::Path, start, input);
}

// `<T as Trait>::A` or `<T>::A`. The path holds the trait's segments, then the rest.
FAULTMARK_SYN_STEP bool parse_qualified_path(Cursor& input, unsigned depth, Type& out, Error& error) {
  Cursor start = input;
  out.has_qself = true;
  out.elems.emplace_back();
  if (!parse_qself(input, depth, out.elems.back(), out.path, error)) return false;
  out.qself_position = static_cast<unsigned>(out.path.segments.size());
  if (!parse_path_segments(input, depth, out.path, error)) return false;
  out.path.tokens = start.until(input);
  return finish(out, TypeKind::Path, start, input);
}

FAULTMARK_SYN_STEP bool parse_punct_type(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  Cursor start = input;
  switch (input.token()->text[0]) {  // a punctuation token is its one character
    case '&': return parse_reference(input, depth, out, error);
    case '*': return parse_ptr(input, depth, out, error);
    case '<': return parse_qualified_path(input, depth, out, error);
    case ':':
      if (input.peek_op("::")) return parse_path_type(input, depth, plus, out, error);
      break;
    case '\'':
      if (peek_lifetime(input)) return parse_bounds_type(input, start, depth, plus, TypeKind::TraitObject, out, error);
      break;
    case '!': input.bump(); return finish(out, TypeKind::Never, start, input);
    default: break;
  }
  return fail(input, "expected type", error);
}

FAULTMARK_SYN_STEP bool parse_ident_type(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  const tok::Token& t = *input.token();
  // Most types start with a plain name, and none of the keywords below passes the test.
  if (passes_ident_test(t)) return parse_path_type(input, depth, plus, out, error);
  Cursor start = input;
  if (t.is_ident("_")) {
    input.bump();
    return finish(out, TypeKind::Infer, start, input);
  }
  if (is_one_of(&t, "dyn impl")) {
    input.bump();
    TypeKind kind = t.is_ident("dyn") ? TypeKind::TraitObject : TypeKind::ImplTrait;
    return parse_bounds_type(input, start, depth, plus, kind, out, error);
  }
  if (starts_bare_fn(&t)) return parse_bare_fn(input, depth, out, error);
  if (t.is_ident("for")) return parse_for(input, depth, plus, out, error);
  // What passed the identifier test went first; of the path segments only these are left.
  if (is_path_keyword(t)) return parse_path_type(input, depth, plus, out, error);
  return fail(input, "expected type", error);
}

bool parse_any_type(Cursor& input, unsigned depth, Plus plus, Type& out, Error& error) {
  if (!check_depth(input, depth, error)) return false;
  const tok::Token* t = input.token();
  if (t == nullptr) return fail(input, "expected type", error);
  switch (t->kind) {
    case tok::Kind::Open:
      switch (t->delimiter()) {
        case tok::Delimiter::Parenthesis: return parse_paren_or_tuple(input, depth, plus, out, error);
        case tok::Delimiter::Bracket: return parse_slice_or_array(input, depth, out, error);
        case tok::Delimiter::None:
        case tok::Delimiter::Brace: break;
      }
      break;
    case tok::Kind::Punct: return parse_punct_type(input, depth, plus, out, error);
    case tok::Kind::Ident: return parse_ident_type(input, depth, plus, out, error);
    case tok::Kind::Literal:
    case tok::Kind::Close: break;
  }
  return fail(input, "expected type", error);
}

}  // namespace

bool skip_outer_attributes(Cursor& input, Error& error) {
  Result<Vec<Attribute>> attrs = parse_outer(input);
  if (attrs) return true;
  error = move(attrs.error());
  return false;
}

bool parse_type(Cursor& input, unsigned depth, Type& out, Error& error) {
  return parse_any_type(input, depth, Plus::Allowed, out, error);
}

bool parse_type_without_plus(Cursor& input, unsigned depth, Type& out, Error& error) {
  return parse_any_type(input, depth, Plus::Excluded, out, error);
}

FAULTMARK_SYN_STEP bool parse_bound_lifetimes(Cursor& input, Error& error) {
  if (!input.keyword("for")) return true;
  if (!input.punct('<')) return fail(input, "expected `<`", error);
  while (!peek_punct(input, '>')) {
    if (!skip_outer_attributes(input, error)) return false;
    if (parse_lifetime(input) == nullptr) return fail(input, "expected lifetime", error);
    if (peek_single_colon(input)) {
      input.punct(':');
      parse_lifetime_bounds(input);
    }
    if (!parse_list_separator(input, error)) return false;
  }
  input.punct('>');
  return true;
}

bool parse_param_bounds(Cursor& input, unsigned depth, Error& error) {
  while (can_begin_bound(input)) {
    bool names_trait = false;
    if (!parse_bound(input, depth, names_trait, error)) return false;
    if (!input.punct('+')) break;
  }
  return true;
}

void parse_lifetime_bounds(Cursor& input) {
  while (parse_lifetime(input) != nullptr) {
    if (!input.punct('+')) break;
  }
}

}  // namespace detail

namespace {

using Reader = bool (*)(Cursor&, unsigned, Type&, Error&);

// Commits the cursor only when the whole type was read.
Result<Type> read_type(Cursor& input, Reader reader) {
  Cursor c = input;
  Type ty;
  Error error;
  if (!reader(c, 0, ty, error)) return error;
  input = c;
  return ty;
}

}  // namespace

Result<Type> parse_type(Cursor& input) { return read_type(input, detail::parse_type); }

Result<Type> parse_type_without_plus(Cursor& input) { return read_type(input, detail::parse_type_without_plus); }

}  // namespace faultmark::syn

#undef FAULTMARK_SYN_STEP
