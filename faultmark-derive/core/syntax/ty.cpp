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
#include <utility>

#include "attr.hpp"
#include "grammar.hpp"
#include "ident.hpp"

// Inlined into the dispatcher, every form's locals would sit in every level's frame.
#define FAULTMARK_SYN_STEP [[gnu::noinline]]

namespace faultmark::syn {

namespace detail {

namespace {

enum class Plus : bool { Excluded, Allowed };

Status parse_any_type(Cursor& input, unsigned depth, Plus plus, Type& out);

// `out` becomes a node of this kind spanning from `start` to the cursor.
Status finish(Type& out, TypeKind kind, const Cursor& start, const Cursor& end) {
  out.kind = kind;
  out.tokens = start.until(end);
  return ok();
}

// A nested type read into a new last element of `out.elems`.
Status parse_elem(Cursor& input, unsigned depth, Plus plus, Type& out) {
  out.elems.emplace_back();
  return parse_any_type(input, depth + 1, plus, out.elems.back());
}

// A nested type that is checked but not kept.
FAULTMARK_SYN_STEP Status skip_nested(Cursor& input, unsigned depth, Plus plus) {
  Type scratch;
  return parse_any_type(input, depth + 1, plus, scratch);
}

// The keywords a function pointer type can start with (after any `for<...>`).
bool starts_bare_fn(const tok::Token* t) { return is_one_of(t, "fn unsafe extern"); }

bool can_begin_bound(const Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr) return false;
  if (peek_lifetime(input) || input.peek_op("::")) return true;
  if (t->is_open(tok::Delimiter::Parenthesis)) return true;
  if (t->is_punct('?') || t->is_punct('~')) return true;
  if (is_one_of(t, "for const async use")) return true;
  return is_path_segment_ident(*t);
}

// `[for<...>] [const | ~const] [async] [?] Path`
FAULTMARK_SYN_STEP Status parse_trait_bound(Cursor& input, unsigned depth) {
  Status binder = parse_bound_lifetimes(input);
  if (!binder) return binder;
  if (input.punct('~')) {
    if (!input.keyword("const")) return fail(input, "expected `const`");
  } else {
    input.keyword("const");
  }
  input.keyword("async");
  input.punct('?');
  Path path;
  return parse_type_path(input, depth, path);
}

// `use<'a, T>`: the parameters an opaque type captures.
Status parse_precise_capture(Cursor& input) {
  input.keyword("use");
  if (!input.punct('<')) return fail(input, "expected `<`");
  while (!peek_punct(input, '>')) {
    if (parse_lifetime(input) == nullptr && input.any_ident() == nullptr) {
      return fail(input, "expected lifetime or identifier");
    }
    if (input.punct(',')) continue;
    if (!peek_punct(input, '>')) return fail(input, "expected `,` or `>`");
  }
  input.punct('>');
  return ok();
}

// One bound. `names_trait` is set when the bound is a trait (not a lifetime or capture list).
Status parse_bound(Cursor& input, unsigned depth, bool& names_trait) {
  names_trait = false;
  if (parse_lifetime(input) != nullptr) return ok();
  const tok::Token* t = input.token();
  if (t == nullptr) return fail(input, "expected trait bound");
  if (t->is_ident("use")) {
    const tok::Token* next = input.peek_tree(1);
    if (next != nullptr && next->is_punct('<')) return parse_precise_capture(input);
  }
  names_trait = true;
  if (t->is_open(tok::Delimiter::Parenthesis)) {
    Cursor inside;
    input.group(tok::Delimiter::Parenthesis, &inside);
    Status bound = parse_trait_bound(inside, depth);
    if (!bound) return bound;
    if (!inside.eof()) return fail(inside, "expected `)`");
    return ok();
  }
  return parse_trait_bound(input, depth);
}

// The bounds of `dyn`, `impl` and bare trait objects: at least one; with `Plus::Excluded` only
// one. `names_trait` is set when any of them is a trait.
Status parse_object_bounds(Cursor& input, unsigned depth, Plus plus, bool& names_trait) {
  names_trait = false;
  bool first = true;
  for (;;) {
    if (!can_begin_bound(input)) {
      if (first) return fail(input, "expected trait bound");
      return ok();
    }
    bool is_trait = false;
    Status bound = parse_bound(input, depth, is_trait);
    if (!bound) return bound;
    names_trait = names_trait || is_trait;
    first = false;
    if (plus == Plus::Excluded || !input.punct('+')) return ok();
  }
}

// Trait objects and `impl` types: bounds of which at least one names a trait.
FAULTMARK_SYN_STEP Status parse_bounds_type(Cursor& input, const Cursor& start, unsigned depth, Plus plus,
                                            TypeKind kind, Type& out) {
  bool names_trait = false;
  Status bounds = parse_object_bounds(input, depth, plus, names_trait);
  if (!bounds) return bounds;
  if (!names_trait) {
    return error_spanned(start.until(input), kind == TypeKind::ImplTrait
                                                 ? "at least one trait must be specified"
                                                 : "at least one trait is required for an object type");
  }
  return finish(out, kind, start, input);
}

// The parameters of a function pointer: `(a: A, _: B, ...)`.
FAULTMARK_SYN_STEP Status parse_fn_params(Cursor& inside, unsigned depth) {
  while (!inside.eof()) {
    Status attrs = skip_outer_attributes(inside);
    if (!attrs) return attrs;
    Cursor after_name = inside;
    if (after_name.any_ident() != nullptr && peek_single_colon(after_name)) {
      after_name.punct(':');
      inside = after_name;
    }
    if (inside.op("...")) {
      inside.punct(',');
      if (!inside.eof()) return fail(inside, "expected `)`: the variadic parameter comes last");
      return ok();
    }
    Status ty = skip_nested(inside, depth, Plus::Allowed);
    if (!ty) return ty;
    if (inside.eof()) return ok();
    if (!inside.punct(',')) return fail(inside, "expected `,`");
  }
  return ok();
}

// `[for<...>] [unsafe] [extern ["abi"]] fn(...) [-> R]`
FAULTMARK_SYN_STEP Status parse_bare_fn(Cursor& input, unsigned depth, Type& out) {
  Cursor start = input;
  Status binder = parse_bound_lifetimes(input);
  if (!binder) return binder;
  input.keyword("unsafe");
  if (input.keyword("extern")) input.literal();
  if (!input.keyword("fn")) return fail(input, "expected `fn`");
  Cursor inside;
  if (!input.group(tok::Delimiter::Parenthesis, &inside)) return fail(input, "expected parentheses");
  Status params = parse_fn_params(inside, depth);
  if (!params) return params;
  if (input.op("->")) {
    Status output = skip_nested(input, depth, Plus::Excluded);
    if (!output) return output;
  }
  return finish(out, TypeKind::BareFn, start, input);
}

// `for<...>` starts a function pointer or a trait bound used as a bare trait object.
Status parse_for(Cursor& input, unsigned depth, Plus plus, Type& out) {
  Cursor after = input;
  Status binder = parse_bound_lifetimes(after);
  if (!binder) return binder;
  if (starts_bare_fn(after.token())) return parse_bare_fn(input, depth, out);
  Cursor start = input;
  return parse_bounds_type(input, start, depth, plus, TypeKind::TraitObject, out);
}

FAULTMARK_SYN_STEP Status parse_reference(Cursor& input, unsigned depth, Type& out) {
  Cursor start = input;
  input.punct('&');
  out.lifetime = parse_lifetime(input);
  input.keyword("mut");
  Status elem = parse_elem(input, depth, Plus::Excluded, out);
  if (!elem) return elem;
  return finish(out, TypeKind::Reference, start, input);
}

FAULTMARK_SYN_STEP Status parse_ptr(Cursor& input, unsigned depth, Type& out) {
  Cursor start = input;
  input.punct('*');
  if (input.keyword("const") == nullptr && input.keyword("mut") == nullptr) {
    return fail(input, "expected `mut` or `const` keyword in raw pointer type");
  }
  Status elem = parse_elem(input, depth, Plus::Excluded, out);
  if (!elem) return elem;
  return finish(out, TypeKind::Ptr, start, input);
}

// `[T]` or `[T; N]`; the length is an expression kept as tokens.
FAULTMARK_SYN_STEP Status parse_slice_or_array(Cursor& input, unsigned depth, Type& out) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Bracket, &inside);
  Status elem = parse_elem(inside, depth, Plus::Allowed, out);
  if (!elem) return elem;
  if (inside.eof()) return finish(out, TypeKind::Slice, start, input);
  if (!inside.punct(';')) return fail(inside, "expected `;`");
  if (inside.eof()) return fail(inside, "expected array length");
  return finish(out, TypeKind::Array, start, input);
}

// `()`, `(T)`, `(T,)`, `(A, B)`; `(Trait) + Send` is a bare trait object.
FAULTMARK_SYN_STEP Status parse_paren_or_tuple(Cursor& input, unsigned depth, Plus plus, Type& out) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Parenthesis, &inside);
  if (inside.eof()) return finish(out, TypeKind::Tuple, start, input);
  Status first = parse_elem(inside, depth, Plus::Allowed, out);
  if (!first) return first;
  if (inside.eof()) {
    const Type& only = out.elems[0];
    bool bound_like = only.kind == TypeKind::Path && !only.has_qself;
    if (plus == Plus::Allowed && bound_like && peek_punct(input, '+')) {
      input.punct('+');
      Status rest = parse_param_bounds(input, depth);
      if (!rest) return rest;
      out.elems.clear();
      return finish(out, TypeKind::TraitObject, start, input);
    }
    return finish(out, TypeKind::Paren, start, input);
  }
  while (!inside.eof()) {
    if (!inside.punct(',')) return fail(inside, "expected `,`");
    if (inside.eof()) break;
    Status elem = parse_elem(inside, depth, Plus::Allowed, out);
    if (!elem) return elem;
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
FAULTMARK_SYN_STEP Status parse_path_type(Cursor& input, unsigned depth, Plus plus, Type& out) {
  Cursor start = input;
  Status path = parse_type_path(input, depth, out.path);
  if (!path) return path;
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
    Status rest = parse_param_bounds(input, depth);
    if (!rest) return rest;
    out.path = Path();
    return finish(out, TypeKind::TraitObject, start, input);
  }
  return finish(out, TypeKind::Path, start, input);
}

// `<T as Trait>::A` or `<T>::A`. The path holds the trait's segments, then the rest.
FAULTMARK_SYN_STEP Status parse_qualified_path(Cursor& input, unsigned depth, Type& out) {
  Cursor start = input;
  out.has_qself = true;
  out.elems.emplace_back();
  Status qself = parse_qself(input, depth, out.elems.back(), out.path);
  if (!qself) return qself;
  out.qself_position = static_cast<unsigned>(out.path.segments.size());
  Status rest = parse_path_segments(input, depth, out.path);
  if (!rest) return rest;
  out.path.tokens = start.until(input);
  return finish(out, TypeKind::Path, start, input);
}

FAULTMARK_SYN_STEP Status parse_punct_type(Cursor& input, unsigned depth, Plus plus, Type& out) {
  const tok::Token& t = *input.token();
  if (t.is_punct('&')) return parse_reference(input, depth, out);
  if (t.is_punct('*')) return parse_ptr(input, depth, out);
  if (t.is_punct('<')) return parse_qualified_path(input, depth, out);
  if (input.peek_op("::")) return parse_path_type(input, depth, plus, out);
  Cursor start = input;
  if (peek_lifetime(input)) return parse_bounds_type(input, start, depth, plus, TypeKind::TraitObject, out);
  if (input.punct('!')) return finish(out, TypeKind::Never, start, input);
  return fail(input, "expected type");
}

FAULTMARK_SYN_STEP Status parse_ident_type(Cursor& input, unsigned depth, Plus plus, Type& out) {
  const tok::Token& t = *input.token();
  Cursor start = input;
  if (t.is_ident("_")) {
    input.bump();
    return finish(out, TypeKind::Infer, start, input);
  }
  if (is_one_of(&t, "dyn impl")) {
    input.bump();
    TypeKind kind = t.is_ident("dyn") ? TypeKind::TraitObject : TypeKind::ImplTrait;
    return parse_bounds_type(input, start, depth, plus, kind, out);
  }
  if (starts_bare_fn(&t)) return parse_bare_fn(input, depth, out);
  if (t.is_ident("for")) return parse_for(input, depth, plus, out);
  if (is_path_segment_ident(t)) return parse_path_type(input, depth, plus, out);
  return fail(input, "expected type");
}

Status parse_any_type(Cursor& input, unsigned depth, Plus plus, Type& out) {
  Status deep = check_depth(input, depth);
  if (!deep) return deep;
  const tok::Token* t = input.token();
  if (t == nullptr) return fail(input, "expected type");
  switch (t->kind) {
    case tok::Kind::Open:
      switch (t->delimiter()) {
        case tok::Delimiter::Parenthesis: return parse_paren_or_tuple(input, depth, plus, out);
        case tok::Delimiter::Bracket: return parse_slice_or_array(input, depth, out);
        case tok::Delimiter::None:
        case tok::Delimiter::Brace: break;
      }
      break;
    case tok::Kind::Punct: return parse_punct_type(input, depth, plus, out);
    case tok::Kind::Ident: return parse_ident_type(input, depth, plus, out);
    case tok::Kind::Literal:
    case tok::Kind::Close: break;
  }
  return fail(input, "expected type");
}

}  // namespace

Status skip_outer_attributes(Cursor& input) {
  Result<Vec<Attribute>> attrs = parse_outer(input);
  if (!attrs) return std::move(attrs.error());
  return ok();
}

Status parse_type(Cursor& input, unsigned depth, Type& out) { return parse_any_type(input, depth, Plus::Allowed, out); }

Status parse_type_without_plus(Cursor& input, unsigned depth, Type& out) {
  return parse_any_type(input, depth, Plus::Excluded, out);
}

FAULTMARK_SYN_STEP Status parse_bound_lifetimes(Cursor& input) {
  if (!input.keyword("for")) return ok();
  if (!input.punct('<')) return fail(input, "expected `<`");
  while (!peek_punct(input, '>')) {
    Status attrs = skip_outer_attributes(input);
    if (!attrs) return attrs;
    if (parse_lifetime(input) == nullptr) return fail(input, "expected lifetime");
    if (peek_single_colon(input)) {
      input.punct(':');
      Status bounds = parse_lifetime_bounds(input);
      if (!bounds) return bounds;
    }
    if (input.punct(',')) continue;
    if (!peek_punct(input, '>')) return fail(input, "expected `,` or `>`");
  }
  input.punct('>');
  return ok();
}

Status parse_param_bounds(Cursor& input, unsigned depth) {
  while (can_begin_bound(input)) {
    bool names_trait = false;
    Status bound = parse_bound(input, depth, names_trait);
    if (!bound) return bound;
    if (!input.punct('+')) break;
  }
  return ok();
}

Status parse_lifetime_bounds(Cursor& input) {
  while (parse_lifetime(input) != nullptr) {
    if (!input.punct('+')) break;
  }
  return ok();
}

}  // namespace detail

namespace {

using Reader = Status (*)(Cursor&, unsigned, Type&);

// Commits the cursor only when the whole type was read.
Result<Type> read_type(Cursor& input, Reader reader) {
  Cursor c = input;
  Type ty;
  Status read = reader(c, 0, ty);
  if (!read) return std::move(read.error());
  input = c;
  return ty;
}

}  // namespace

Result<Type> parse_type(Cursor& input) { return read_type(input, detail::parse_type); }

Result<Type> parse_type_without_plus(Cursor& input) { return read_type(input, detail::parse_type_without_plus); }

}  // namespace faultmark::syn

#undef FAULTMARK_SYN_STEP
