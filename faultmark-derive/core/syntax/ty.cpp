// Types and bounds.
//
// One function per type form, chosen by the first token; none of them backtracks except over a
// fixed number of tokens, so a type is read in time linear in its length. Whether a top-level
// `+` belongs to the type is a property of the place the type stands in, so it is threaded
// through as the grammar variant (`Plus`), and `parse_type` / `parse_type_without_plus` are
// the two entry points. Every nested type is read at `depth + 1` (see grammar.hpp).
//
// Nodes keep their token range; forms the rest of the system does not look into (function
// pointers, trait objects, `impl` types, macros) are checked and then kept as a range only.
#include <utility>

#include "attr.hpp"
#include "grammar.hpp"
#include "ident.hpp"

namespace faultmark::syn {

namespace detail {

namespace {

enum class Plus : bool { Excluded, Allowed };

Result<Type> parse_any_type(Cursor& input, unsigned depth, Plus plus);

Type make(TypeKind kind) {
  Type ty;
  ty.kind = kind;
  return ty;
}

Result<Type> finish(Type ty, const Cursor& start, const Cursor& end) {
  ty.tokens = start.until(end);
  return ty;
}

Result<Type> parse_nested(Cursor& input, unsigned depth, Plus plus) {
  return parse_any_type(input, depth + 1, plus);
}

bool peek_keyword(const Cursor& input, std::string_view word) {
  const tok::Token* t = input.token();
  return t != nullptr && t->is_ident(word);
}

bool can_begin_bound(const Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr) return false;
  if (peek_lifetime(input) || input.peek_op("::")) return true;
  if (t->is_open(tok::Delimiter::Parenthesis) || t->is_open(tok::Delimiter::None)) return true;
  if (t->is_punct('?') || t->is_punct('~')) return true;
  if (t->is_ident("for") || t->is_ident("const") || t->is_ident("async") || t->is_ident("use")) return true;
  return is_path_segment_ident(*t);
}

// `[for<...>] [const | ~const] [async] [?] Path`
Status parse_trait_bound(Cursor& input, unsigned depth) {
  Status binder = parse_bound_lifetimes(input);
  if (!binder) return binder;
  if (input.punct('~')) {
    if (!input.keyword("const")) return input.error("expected `const`");
  } else {
    input.keyword("const");
  }
  input.keyword("async");
  input.punct('?');
  Result<Path> path = parse_type_path(input, depth);
  if (!path) return path.error();
  return ok();
}

// `use<'a, T>`: the parameters an opaque type captures.
Status parse_precise_capture(Cursor& input) {
  input.keyword("use");
  if (!input.punct('<')) return input.error("expected `<`");
  while (!peek_punct(input, '>')) {
    if (parse_lifetime(input) == nullptr && input.any_ident() == nullptr) {
      return input.error("expected lifetime or identifier");
    }
    if (input.punct(',')) continue;
    if (!peek_punct(input, '>')) return input.error("expected `,` or `>`");
  }
  input.punct('>');
  return ok();
}

// One bound. `names_trait` is set when the bound is a trait (not a lifetime or capture list).
Status parse_bound(Cursor& input, unsigned depth, bool& names_trait) {
  names_trait = false;
  if (parse_lifetime(input) != nullptr) return ok();
  const tok::Token* t = input.token();
  if (t == nullptr) return input.error("expected trait bound");
  if (t->is_ident("use")) {
    const tok::Token* next = input.peek_tree(1);
    if (next != nullptr && next->is_punct('<')) return parse_precise_capture(input);
  }
  names_trait = true;
  if (t->is_open(tok::Delimiter::None)) {
    // A bound forwarded by a macro as one fragment.
    input.bump();
    return ok();
  }
  if (t->is_open(tok::Delimiter::Parenthesis)) {
    Cursor inside;
    input.group(tok::Delimiter::Parenthesis, &inside);
    Status bound = parse_trait_bound(inside, depth);
    if (!bound) return bound;
    if (!inside.eof()) return inside.error("expected `)`");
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
      if (first) return input.error("expected trait bound");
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

Result<Type> parse_trait_object(Cursor& input, const Cursor& start, unsigned depth, Plus plus,
                                std::string_view no_trait) {
  bool names_trait = false;
  Status bounds = parse_object_bounds(input, depth, plus, names_trait);
  if (!bounds) return bounds.error();
  if (!names_trait) return error_spanned(start.until(input), std::string(no_trait));
  return finish(make(TypeKind::TraitObject), start, input);
}

Result<Type> parse_dyn(Cursor& input, unsigned depth, Plus plus) {
  Cursor start = input;
  input.keyword("dyn");
  return parse_trait_object(input, start, depth, plus, "at least one trait is required for an object type");
}

Result<Type> parse_impl(Cursor& input, unsigned depth, Plus plus) {
  Cursor start = input;
  input.keyword("impl");
  bool names_trait = false;
  Status bounds = parse_object_bounds(input, depth, plus, names_trait);
  if (!bounds) return bounds.error();
  if (!names_trait) return error_spanned(start.until(input), "at least one trait must be specified");
  return finish(make(TypeKind::ImplTrait), start, input);
}

// The parameters of a function pointer: `(a: A, _: B, ...)`.
Status parse_fn_params(Cursor& inside, unsigned depth) {
  while (!inside.eof()) {
    Result<std::vector<Attribute>> attrs = parse_outer(inside);
    if (!attrs) return attrs.error();
    Cursor after_name = inside;
    if (after_name.any_ident() != nullptr && peek_single_colon(after_name)) {
      after_name.punct(':');
      inside = after_name;
    }
    if (inside.op("...")) {
      inside.punct(',');
      if (!inside.eof()) return inside.error("expected `)`: the variadic parameter comes last");
      return ok();
    }
    Result<Type> ty = parse_nested(inside, depth, Plus::Allowed);
    if (!ty) return ty.error();
    if (inside.eof()) return ok();
    if (!inside.punct(',')) return inside.error("expected `,`");
  }
  return ok();
}

// `[for<...>] [unsafe] [extern ["abi"]] fn(...) [-> R]`
Result<Type> parse_bare_fn(Cursor& input, unsigned depth) {
  Cursor start = input;
  Status binder = parse_bound_lifetimes(input);
  if (!binder) return binder.error();
  input.keyword("unsafe");
  if (input.keyword("extern")) input.literal();
  if (!input.keyword("fn")) return input.error("expected `fn`");
  Cursor inside;
  if (!input.group(tok::Delimiter::Parenthesis, &inside)) return input.error("expected parentheses");
  Status params = parse_fn_params(inside, depth);
  if (!params) return params.error();
  if (input.op("->")) {
    Result<Type> output = parse_nested(input, depth, Plus::Excluded);
    if (!output) return output.error();
  }
  return finish(make(TypeKind::BareFn), start, input);
}

// `for<...>` starts a function pointer or a trait bound used as a bare trait object.
Result<Type> parse_for(Cursor& input, unsigned depth, Plus plus) {
  Cursor after = input;
  Status binder = parse_bound_lifetimes(after);
  if (!binder) return binder.error();
  if (peek_keyword(after, "fn") || peek_keyword(after, "unsafe") || peek_keyword(after, "extern")) {
    return parse_bare_fn(input, depth);
  }
  Cursor start = input;
  return parse_trait_object(input, start, depth, plus, "at least one trait is required for an object type");
}

Result<Type> parse_reference(Cursor& input, unsigned depth) {
  Cursor start = input;
  input.punct('&');
  Type ty = make(TypeKind::Reference);
  ty.lifetime = parse_lifetime(input);
  input.keyword("mut");
  Result<Type> elem = parse_nested(input, depth, Plus::Excluded);
  if (!elem) return elem.error();
  ty.elems.push_back(std::move(*elem));
  return finish(std::move(ty), start, input);
}

Result<Type> parse_ptr(Cursor& input, unsigned depth) {
  Cursor start = input;
  input.punct('*');
  if (input.keyword("const") == nullptr && input.keyword("mut") == nullptr) {
    return input.error("expected `mut` or `const` keyword in raw pointer type");
  }
  Type ty = make(TypeKind::Ptr);
  Result<Type> elem = parse_nested(input, depth, Plus::Excluded);
  if (!elem) return elem.error();
  ty.elems.push_back(std::move(*elem));
  return finish(std::move(ty), start, input);
}

// `[T]` or `[T; N]`; the length is an expression kept as tokens.
Result<Type> parse_slice_or_array(Cursor& input, unsigned depth) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Bracket, &inside);
  Result<Type> elem = parse_nested(inside, depth, Plus::Allowed);
  if (!elem) return elem.error();
  Type ty = make(TypeKind::Slice);
  if (!inside.eof()) {
    if (!inside.punct(';')) return inside.error("expected `;`");
    if (inside.eof()) return inside.error("expected array length");
    ty.kind = TypeKind::Array;
  }
  ty.elems.push_back(std::move(*elem));
  return finish(std::move(ty), start, input);
}

// `()`, `(T)`, `(T,)`, `(A, B)`; `(Trait) + Send` is a bare trait object.
Result<Type> parse_paren_or_tuple(Cursor& input, unsigned depth, Plus plus) {
  Cursor start = input;
  Cursor inside;
  input.group(tok::Delimiter::Parenthesis, &inside);
  Type ty = make(TypeKind::Tuple);
  if (inside.eof()) return finish(std::move(ty), start, input);
  Result<Type> first = parse_nested(inside, depth, Plus::Allowed);
  if (!first) return first.error();
  if (inside.eof()) {
    bool bound_like = first->kind == TypeKind::Path && !first->has_qself;
    if (plus == Plus::Allowed && bound_like && peek_punct(input, '+')) {
      input.punct('+');
      Status rest = parse_param_bounds(input, depth);
      if (!rest) return rest.error();
      return finish(make(TypeKind::TraitObject), start, input);
    }
    ty.kind = TypeKind::Paren;
    ty.elems.push_back(std::move(*first));
    return finish(std::move(ty), start, input);
  }
  ty.elems.push_back(std::move(*first));
  while (!inside.eof()) {
    if (!inside.punct(',')) return inside.error("expected `,`");
    if (inside.eof()) break;
    Result<Type> elem = parse_nested(inside, depth, Plus::Allowed);
    if (!elem) return elem.error();
    ty.elems.push_back(std::move(*elem));
  }
  return finish(std::move(ty), start, input);
}

// A type that a macro forwarded as one fragment, in an invisible group.
Result<Type> parse_group(Cursor& input, unsigned depth) {
  Cursor start = input;
  Cursor inside;
  input.any_group(&inside);
  Result<Type> elem = parse_nested(inside, depth, Plus::Allowed);
  if (!elem) return elem.error();
  if (!inside.eof()) return inside.error("unexpected token");
  Type ty = make(TypeKind::Group);
  ty.elems.push_back(std::move(*elem));
  return finish(std::move(ty), start, input);
}

bool has_arguments(const Path& path) {
  for (const PathSegment& segment : path.segments) {
    if (segment.arguments.kind != ArgsKind::None) return true;
  }
  return false;
}

// A path, and what a path can start: `m!(...)`, and `Trait + Send` where `+` is allowed.
Result<Type> parse_path_type(Cursor& input, unsigned depth, Plus plus) {
  Cursor start = input;
  Result<Path> path = parse_type_path(input, depth);
  if (!path) return path.error();
  if (peek_punct(input, '!') && !input.peek_op("!=") && !has_arguments(*path)) {
    const tok::Token* body = input.peek_tree(1);
    if (body != nullptr && body->is_open() && body->delimiter() != tok::Delimiter::None) {
      input.punct('!');
      input.bump();
      return finish(make(TypeKind::Macro), start, input);
    }
  }
  if (plus == Plus::Allowed && peek_punct(input, '+')) {
    input.punct('+');
    Status rest = parse_param_bounds(input, depth);
    if (!rest) return rest.error();
    return finish(make(TypeKind::TraitObject), start, input);
  }
  Type ty = make(TypeKind::Path);
  ty.path = std::move(*path);
  return finish(std::move(ty), start, input);
}

// `<T as Trait>::A` or `<T>::A`. The path holds the trait's segments, then the rest.
Result<Type> parse_qualified_path(Cursor& input, unsigned depth) {
  Cursor start = input;
  Result<QSelf> qself = parse_qself(input, depth);
  if (!qself) return qself.error();
  Type ty = make(TypeKind::Path);
  ty.has_qself = true;
  ty.path = std::move(qself->trait_path);
  ty.qself_position = static_cast<unsigned>(ty.path.segments.size());
  ty.elems.push_back(std::move(qself->self_ty));
  Status rest = parse_path_segments(input, depth, ty.path);
  if (!rest) return rest.error();
  ty.path.tokens = start.until(input);
  return finish(std::move(ty), start, input);
}

Result<Type> parse_punct_type(Cursor& input, unsigned depth, Plus plus) {
  const tok::Token& t = *input.token();
  if (t.is_punct('&')) return parse_reference(input, depth);
  if (t.is_punct('*')) return parse_ptr(input, depth);
  if (t.is_punct('<')) return parse_qualified_path(input, depth);
  if (input.peek_op("::")) return parse_path_type(input, depth, plus);
  if (peek_lifetime(input)) {
    Cursor start = input;
    return parse_trait_object(input, start, depth, plus, "at least one trait is required for an object type");
  }
  if (t.is_punct('!')) {
    Cursor start = input;
    input.punct('!');
    return finish(make(TypeKind::Never), start, input);
  }
  return input.error("expected type");
}

Result<Type> parse_ident_type(Cursor& input, unsigned depth, Plus plus) {
  const tok::Token& t = *input.token();
  if (t.is_ident("_")) {
    Cursor start = input;
    input.bump();
    return finish(make(TypeKind::Infer), start, input);
  }
  if (t.is_ident("dyn")) return parse_dyn(input, depth, plus);
  if (t.is_ident("impl")) return parse_impl(input, depth, plus);
  if (t.is_ident("fn") || t.is_ident("unsafe") || t.is_ident("extern")) return parse_bare_fn(input, depth);
  if (t.is_ident("for")) return parse_for(input, depth, plus);
  if (is_path_segment_ident(t)) return parse_path_type(input, depth, plus);
  return input.error("expected type");
}

Result<Type> parse_any_type(Cursor& input, unsigned depth, Plus plus) {
  Status deep = check_depth(input, depth);
  if (!deep) return deep.error();
  const tok::Token* t = input.token();
  if (t == nullptr) return input.error("expected type");
  switch (t->kind) {
    case tok::Kind::Open:
      switch (t->delimiter()) {
        case tok::Delimiter::Parenthesis: return parse_paren_or_tuple(input, depth, plus);
        case tok::Delimiter::Bracket: return parse_slice_or_array(input, depth);
        case tok::Delimiter::None: return parse_group(input, depth);
        case tok::Delimiter::Brace: break;
      }
      break;
    case tok::Kind::Punct: return parse_punct_type(input, depth, plus);
    case tok::Kind::Ident: return parse_ident_type(input, depth, plus);
    case tok::Kind::Literal:
    case tok::Kind::Close: break;
  }
  return input.error("expected type");
}

}  // namespace

Result<Type> parse_type(Cursor& input, unsigned depth) { return parse_any_type(input, depth, Plus::Allowed); }

Result<Type> parse_type_without_plus(Cursor& input, unsigned depth) {
  return parse_any_type(input, depth, Plus::Excluded);
}

Status parse_bound_lifetimes(Cursor& input) {
  if (!input.keyword("for")) return ok();
  if (!input.punct('<')) return input.error("expected `<`");
  while (!peek_punct(input, '>')) {
    Result<std::vector<Attribute>> attrs = parse_outer(input);
    if (!attrs) return attrs.error();
    if (parse_lifetime(input) == nullptr) return input.error("expected lifetime");
    if (peek_single_colon(input)) {
      input.punct(':');
      Status bounds = parse_lifetime_bounds(input);
      if (!bounds) return bounds;
    }
    if (input.punct(',')) continue;
    if (!peek_punct(input, '>')) return input.error("expected `,` or `>`");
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

Result<Type> parse_type(Cursor& input) {
  Cursor c = input;
  Result<Type> ty = detail::parse_type(c, 0);
  if (ty) input = c;
  return ty;
}

Result<Type> parse_type_without_plus(Cursor& input) {
  Cursor c = input;
  Result<Type> ty = detail::parse_type_without_plus(c, 0);
  if (ty) input = c;
  return ty;
}

void to_tokens(const Type& ty, tok::TokenStream& out) { out.append(ty.tokens); }

}  // namespace faultmark::syn
