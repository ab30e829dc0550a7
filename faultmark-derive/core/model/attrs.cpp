// The attribute reader and the argument-shorthand rewrite.
//
// The reader records what each helper attribute said and checks only shape and duplicates within
// one list; whether an attribute is allowed where it stands is validation's business. Every
// failure is one error placed exactly where the user must look: a whole attribute for a
// duplicate, a single token for a malformed one.
//
// The shorthand rewrite works on tokens, not on a parsed expression, so that anything a user can
// write as a format argument survives it. It walks nested groups with an explicit stack of open
// groups rather than by recursion: the argument list comes straight from user source, and its
// nesting depth must cost heap, not the compiler thread's stack.
#include "attrs.hpp"

#include "../base/move.hpp"
#include "../base/str.hpp"
#include "../base/str_view.hpp"
#include "../base/text_index.hpp"
#include "../quote/quote.hpp"
#include "../syntax/ident.hpp"
#include "../syntax/lit.hpp"
#include "../syntax/ty.hpp"

namespace faultmark {

namespace {

constexpr const char* trait_names[trait_count] = {
    "Debug", "Display", "Octal", "LowerHex", "UpperHex", "Pointer", "Binary", "LowerExp", "UpperExp",
};

bool is_string_literal(const tok::Token& t) { return syn::lit_kind(t) == syn::LitKind::Str; }

// One message at `at`, as a failed status.
Status attr_error(tok::Span at, const char* message) { return syn::error_at(at, message); }
// One message on the tokens of `range`, as a failed status.
Status attr_error_spanned(tok::Range range, const char* message) { return syn::error_spanned(range, message); }

// `::core::$a::$b` (`::core::$a` without `b`), call-site span.
void push_core_path(tok::TokenStream& out, const char* a, const char* b = nullptr) {
  const char* segments[] = {"core", a, b};
  for (const char* segment : segments) {
    if (segment == nullptr) break;
    out.push_op("::", tok::call_site);
    out.push_ident(segment, tok::call_site);
  }
}

}  // namespace

Str tuple_binding(std::uint32_t index) {
  Str name(1, '_');
  tok::append_decimal(name, index);
  return name;
}

const char* trait_name(Trait t) { return trait_names[static_cast<int>(t)]; }

void trait_to_tokens(Trait t, tok::TokenStream& out) { push_core_path(out, "fmt", trait_name(t)); }

ImpliedBounds::ImpliedBounds() = default;
ImpliedBounds::ImpliedBounds(const ImpliedBounds& other) = default;
ImpliedBounds::ImpliedBounds(ImpliedBounds&& other) noexcept = default;
ImpliedBounds& ImpliedBounds::operator=(const ImpliedBounds& other) = default;
ImpliedBounds& ImpliedBounds::operator=(ImpliedBounds&& other) noexcept = default;

void ImpliedBounds::insert(std::size_t field, Trait t) {
  if (field >= masks_.size()) masks_.resize(field + 1, 0);
  masks_[field] = static_cast<std::uint16_t>(masks_[field] | (1u << static_cast<int>(t)));
}

bool ImpliedBounds::contains(std::size_t field, Trait t) const {
  return field < masks_.size() && (masks_[field] & (1u << static_cast<int>(t))) != 0;
}

// `insert` always sets a bit in the last mask it grows to, so any mask at all means a pair.
bool ImpliedBounds::empty() const { return masks_.empty(); }

namespace {

// The formatting call of `display`, as `Display::to_tokens` describes it.
void write_call(const Display& display, tok::TokenStream& out) {
  // At the function's path, so that a call the function's signature refuses is reported there.
  static const quote::Template call(R"( $function($arguments $formatter) )");
  const tok::Span cs = tok::call_site;
  const tok::Token& fmt = display.fmt;
  if (display.is_function()) {
    tok::TokenStream formatter;
    formatter.push_ident("__formatter", tok::resolved_at_mixed_site(display.function_span()));
    call.place(out, display.function_span(),
               {{"function", display.function}, {"arguments", display.args}, {"formatter", formatter}});
  } else if (display.requires_fmt_machinery) {
    push_core_path(out, "write");
    out.push_punct('!', tok::Spacing::Alone, cs);
    std::size_t g = out.open(tok::Delimiter::Parenthesis, cs);
    out.push_ident("__formatter", tok::mixed_site);
    out.push_punct(',', tok::Spacing::Alone, cs);
    out.push(fmt);
    out.append(display.args);
    out.close(g);
  } else {
    out.push_ident("__formatter", tok::mixed_site);
    out.push_punct('.', tok::Spacing::Alone, cs);
    out.push_ident("write_str", cs);
    std::size_t g = out.open(tok::Delimiter::Parenthesis, cs);
    out.push(fmt);
    out.close(g);
  }
}

}  // namespace

// A shorthand's local is the user's own token, so that the compiler reads the argument around it
// as the user's code and its lints fire there as in a hand-written impl. The token resolves where
// the user wrote it, which need not be where the field's binding resolves (the field may come
// from a macro's body and the message from its caller, or the reverse): so the block first binds
// it, in the user's token's own context, to the field's binding. The binding is the user's token,
// so the lints about it are allowed where they can fire: it goes unused where a macro drops it
// (`stringify!(.x)`), and the shadowing lints take a second binding of one name (`.x` twice) for a
// user's shadowing of the first. The first binding of a name shadows only the field's binding,
// which the derive wrote and the lints pass over, so it needs no allow of them; an allow of a tool
// lint costs the compiler about a quarter of a million instructions, more than the binding.
void Display::to_tokens(tok::TokenStream& out) const {
  static const quote::Template block(R"( { $rebindings $write } )");
  static const quote::Template plain(R"(
    let $local = $binding;
  )");
  static const quote::Template allowed(R"(
    #[allow($lints)]
    let $local = $binding;
  )");
  // Only a macro among the arguments can drop a shorthand's local; elsewhere the allow of
  // `unused_variables` would only break a crate that forbids the lint.
  static const quote::Template unused(R"( unused_variables )");
  static const quote::Template shadowing(R"( clippy::shadow_same, clippy::shadow_unrelated )");
  if (shorthands.empty()) {
    write_call(*this, out);
    return;
  }
  bool has_macro = false;
  for (const tok::Token* t = args.tokens.begin(); t + 1 < args.tokens.end(); ++t) {
    if (t->is_punct('!') && !t->joint() && t != args.tokens.begin() && (t - 1)->is_ident() && (t + 1)->is_open()) {
      has_macro = true;
    }
  }
  // The lints allowed on a first binding of a name, and on a later one.
  tok::TokenStream first_lints;
  if (has_macro) unused.emit(first_lints, tok::call_site);
  tok::TokenStream again_lints = first_lints;
  if (has_macro) again_lints.push_comma();
  shadowing.emit(again_lints, tok::call_site);
  tok::TokenStream rebindings;
  tok::TokenStream binding;
  TextIndex bound;  // the names bound so far (`r#try` is `try`)
  for (const Shorthand& s : shorthands) {
    binding.tokens.clear();
    binding.push_binding(s.local.text, s.local.span, s.local.is_raw());
    const tok::TokenStream& lints = bound.insert(Str(s.local.text)).added ? first_lints : again_lints;
    if (lints.empty()) {
      plain.emit(rebindings, tok::call_site, {{"local", s.local}, {"binding", binding}});
    } else {
      allowed.emit(rebindings, tok::call_site, {{"lints", lints}, {"local", s.local}, {"binding", binding}});
    }
  }
  tok::TokenStream write;
  write_call(*this, write);
  block.emit(out, tok::call_site, {{"rebindings", rebindings}, {"write", write}});
}

Attrs::Attrs() = default;
Attrs::Attrs(Attrs&& other) noexcept = default;
Attrs& Attrs::operator=(Attrs&& other) noexcept = default;

Optional<tok::Span> Attrs::span() const {
  if (display) return display->is_function() ? display->function_span() : display->fmt.span;
  if (transparent) return transparent->span;
  return {};
}

namespace {

// In `Helper` order.
constexpr HelperAttribute helper_attributes[] = {
    {"error", nullptr, false, "only one #[error(...)] attribute is allowed",
     "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant"},
    {"from", &Attrs::from, true, "duplicate #[from] attribute",
     "not expected here; the #[from] attribute belongs on a specific field"},
    {"source", &Attrs::source, false, "duplicate #[source] attribute",
     "not expected here; the #[source] attribute belongs on a specific field"},
    {"backtrace", &Attrs::backtrace, false, "duplicate #[backtrace] attribute",
     "not expected here; the #[backtrace] attribute belongs on a specific field"},
};

}  // namespace

const HelperAttribute& helper_attribute(Helper helper) { return helper_attributes[static_cast<int>(helper)]; }

namespace {

// A marker may appear once in a list and takes no arguments.
Status read_marker(Attrs& attrs, const syn::Attribute& attribute, const HelperAttribute& marker) {
  if (attribute.style != syn::AttrStyle::Path) {
    if (marker.foreign_with_arguments) return syn::ok();
    const bool list = attribute.style == syn::AttrStyle::List;
    return attr_error(list ? attribute.args->span_open : attribute.eq->span, "unexpected token in attribute");
  }
  const syn::Attribute*& slot = attrs.*marker.slot;
  if (slot != nullptr) return attr_error_spanned(attribute.tokens, marker.duplicate);
  slot = &attribute;
  return syn::ok();
}

Status read_attribute(Attrs& attrs, const syn::Attribute& attribute) {
  const tok::Token* name = attribute.ident();
  if (name == nullptr) return syn::ok();
  for (const HelperAttribute& helper : helper_attributes) {
    if (!name->is_ident(helper.name)) continue;
    if (helper.slot == nullptr) return parse_error_attribute(attrs, attribute);
    return read_marker(attrs, attribute, helper);
  }
  return syn::ok();
}

// `"fmt"` with nothing, or with one trailing comma, after it.
bool only_trailing_comma(const syn::Cursor& input) {
  if (input.eof()) return true;
  const tok::Token* t = input.token();
  return t->is_punct(',') && input.peek_tree(1) == nullptr;
}

Status parse_display(Attrs& attrs, const syn::Attribute& attribute, syn::Cursor& input) {
  const tok::Token* literal = input.bump();
  Result<syn::StrLit> value = syn::parse_str(*literal);
  if (!value) return move(value.error());
  // The formatting macro would refuse it too, but only after the derive dropped the suffix.
  if (!value->suffix.empty()) return attr_error(literal->span, "expected unsuffixed string literal");

  Display display;
  display.original = &attribute;
  display.fmt = *literal;
  display.fmt_value = move(value->value);
  if (only_trailing_comma(input)) {
    input.bump();
  } else {
    Result<tok::TokenStream> args = parse_token_expr(input, false, &display.shorthands);
    if (!args) return move(args.error());
    display.args = move(*args);
  }
  display.requires_fmt_machinery = !display.args.empty();

  // An error inside the arguments outranks the duplicate: it is checked only now.
  if (attrs.display) return attr_error_spanned(attribute.tokens, helper_attribute(Helper::Error).duplicate);
  attrs.display = move(display);
  return syn::ok();
}

// `fmt = path` (a trailing comma allowed, as after a format string): `input` is at `fmt`.
Status parse_function(Attrs& attrs, const syn::Attribute& attribute, syn::Cursor& input) {
  input.bump();
  if (!input.punct('=')) return input.error("expected `=`");
  const syn::Cursor start = input;
  Status path = syn::parse_expr_path(input);
  if (!path) return path;
  Display display;
  display.original = &attribute;
  display.function = start.until(input);
  if (only_trailing_comma(input)) input.bump();

  // As for a format string, an error inside the path outranks the duplicate.
  if (attrs.display) return attr_error_spanned(attribute.tokens, helper_attribute(Helper::Error).duplicate);
  attrs.display = move(display);
  return syn::ok();
}

Status parse_transparent(Attrs& attrs, const syn::Attribute& attribute, syn::Cursor& input) {
  const tok::Token* keyword = input.bump();
  if (attrs.transparent) return attr_error_spanned(attribute.tokens, "duplicate #[error(transparent)] attribute");
  attrs.transparent = Transparent{&attribute, keyword->span};
  return syn::ok();
}

}  // namespace

namespace attr {

Status read(Attrs& attrs, const Vec<syn::Attribute>& attributes) {
  for (const syn::Attribute& attribute : attributes) {
    Status status = read_attribute(attrs, attribute);
    if (!status) return status;
  }
  return ok();
}

}  // namespace attr

Status parse_error_attribute(Attrs& attrs, const syn::Attribute& attribute) {
  if (attribute.style == syn::AttrStyle::Path) {
    return attr_error_spanned(attribute.path, "expected attribute arguments in parentheses: #[error(...)]");
  }
  if (attribute.style == syn::AttrStyle::NameValue) {
    return attr_error(attribute.eq->span, "expected parentheses: #[error(...)]");
  }

  syn::Cursor input = attribute.args_cursor();
  const tok::Token* first = input.token();
  if (first == nullptr) {
    return attr_error(input.end_span(), "unexpected end of input, expected string literal or `transparent`");
  }
  Status status = syn::ok();
  if (is_string_literal(*first)) {
    status = parse_display(attrs, attribute, input);
  } else if (first->is_ident("transparent")) {
    status = parse_transparent(attrs, attribute, input);
  } else if (first->is_ident("fmt")) {
    status = parse_function(attrs, attribute, input);
  } else {
    return attr_error(first->report_span(), "expected string literal or `transparent`");
  }
  if (!status) return status;
  // Only `transparent` and `fmt = path` can leave tokens behind.
  if (const tok::Token* leftover = input.token()) return attr_error(leftover->span, "unexpected token");
  return syn::ok();
}

// ---------------------------------------------------------------------------------------------
// Shorthand rewrite.

namespace {

// A one-character punctuation token whose character is one of `chars`.
bool punct_in(const tok::Token& t, StrView chars) {
  return t.is_punct() && t.text.size() == 1 && chars.find(t.text[0]) != StrView::npos;
}

// Whether an operand may begin right after this token (a `.` there is a field shorthand, not a
// field access on something before it). Operators arrive one character at a time.
bool begins_operand_after(const tok::Token& t) {
  if (t.is_punct()) return punct_in(t, "+&!^,/=><|%;*-:");
  if (t.is_ident() && !t.is_raw()) {
    static constexpr StrView keywords[] = {
        "break", "continue", "if", "in", "match", "mut", "return", "while",
    };
    for (StrView k : keywords) {
      if (t.text == k) return true;
    }
  }
  return false;
}

// Reads the source text of an integer literal as a tuple index: unsuffixed and within 32 bits.
// A leaf decoder, as the literal decoders are: it answers null, or the static text of what is
// wrong, which its caller places at the literal's span.
const char* read_index(StrView text, std::uint32_t& index) {
  static constexpr const char* not_index = "expected unsuffixed integer";
  if (text.empty() || text[0] < '0' || text[0] > '9') return not_index;
  Result<syn::IntLit> lit = syn::parse_int(text);
  if (!lit || !lit->suffix.empty()) return not_index;
  if (lit->overflow || lit->value > UINT32_MAX) return "number too large to fit in target type";
  index = static_cast<std::uint32_t>(lit->value);
  return nullptr;
}

// `.0.1` reaches us as `.` and the float `0.1`: two tuple indices, or nothing to rewrite.
bool split_float_index(const tok::Token& literal, std::uint32_t& first, std::uint32_t& second) {
  StrView text = literal.text;
  std::size_t dot = text.find('.');
  if (dot == StrView::npos) return false;
  StrView a = text.substr(0, dot);
  StrView b = text.substr(dot + 1);
  if (b.find('.') != StrView::npos) return false;
  return read_index(a, first) == nullptr && read_index(b, second) == nullptr;
}

// Whether a fragment after `prev` (then `prev2` before it; nullptr at a group's start) stands
// where nothing before it can bind into it: a group's start, `,`, `;`, an identifier or keyword,
// an assignment's or named argument's `=`, the `=>` of an arm, a field's `:`. Not after an
// operator (`==` and the other comparisons included) or `::`.
bool alone_after(const tok::Token* prev, const tok::Token* prev2) {
  if (prev == nullptr || prev->is_ident() || punct_in(*prev, ",;")) return true;
  const bool joined = prev2 != nullptr && prev2->joint();
  if (prev->is_punct('=')) return !(joined && punct_in(*prev2, "=!<>"));
  if (prev->is_punct('>')) return joined && prev2->is_punct('=');
  if (prev->is_punct(':')) return !(joined && prev2->is_punct(':'));
  return false;
}

// Whether the fragment before `after` stands where nothing after it can bind into it: the end,
// `,`, `;`, `=>`, an `=` that is not `==` (after a pattern or a place), a block, or `!`.
bool alone_before(const syn::Cursor& after) {
  const tok::Token* next = after.token();
  if (next == nullptr || punct_in(*next, ",;") || next->is_open(tok::Delimiter::Brace)) return true;
  if (punct_in(*next, "=!")) {
    if (!next->joint()) return true;
    const tok::Token* second = after.peek_tree(1);
    return next->is_punct('=') && second != nullptr && second->is_punct('>');
  }
  return false;
}

struct OpenGroup {
  syn::Cursor inside;
  std::size_t out_index;
  tok::Span close_span;
  const tok::Token* prev;  // the tokens before the group, restored after it
  const tok::Token* prev2;
};

class Rewriter {
 public:
  Rewriter(syn::Cursor& input, bool begin_expr, Vec<Shorthand>* shorthands)
      : top_(input), begin_expr_(begin_expr), shorthands_(shorthands) {}

  Result<tok::TokenStream> run() {
    for (;;) {
      syn::Cursor& in = current();
      if (in.eof()) {
        if (groups_.empty()) break;
        const OpenGroup& group = groups_.back();
        out_.close(group.out_index, group.close_span);
        prev_ = group.prev;
        prev2_ = group.prev2;
        groups_.pop_back();
        begin_expr_ = false;
        continue;
      }
      Status status = step(in);
      if (!status) return move(status.error());
    }
    return move(out_);
  }

 private:
  syn::Cursor& current() { return groups_.empty() ? top_ : groups_.back().inside; }

  Status step(syn::Cursor& in) {
    const tok::Token* tree = in.tree();
    if (tree->is_open(tok::Delimiter::None)) {
      // A fragment from another macro's expansion is not ours to rewrite. Its grouping is what
      // makes `$e * 2` mean `($e) * 2`, and the compiler flattens invisible groups that a
      // derive emits, so one of more than one tree is kept in parentheses wherever something
      // next to it could bind into it (and nowhere else, where they would only draw a lint).
      syn::Cursor after = in;
      after.bump_tree();
      const bool wrap = !type_position() && !(alone_after(prev_, prev2_) && alone_before(after));
      copy_fragment(*tree, wrap);
      in = after;
      passed(tree);
      begin_expr_ = false;
      return syn::ok();
    }
    const tok::Token* t = in.token();
    if (begin_expr_ && t->is_punct('.')) {
      if (const tok::Token* next = in.peek_tree(1)) {
        bool rewritten = false;
        Status status = shorthand(in, *next, rewritten);
        if (!status || rewritten) return status;
      }
    }
    begin_expr_ = begins_operand_after(*t);
    passed(t);
    if (t->is_open()) {
      syn::Cursor inside = in.inside();
      in.bump();
      std::size_t index = out_.open(t->delimiter(), t->span, t->span_open);
      groups_.push_back(OpenGroup{inside, index, t->span_close(), prev_, prev2_});
      prev_ = prev2_ = nullptr;
      begin_expr_ = true;
      return syn::ok();
    }
    out_.push(*t);
    in.bump();
    return syn::ok();
  }

  // Right after `as` or a turbofish's `::<`, where only a type can stand.
  bool type_position() const {
    if (prev_ == nullptr) return false;
    if (prev_->is_ident("as")) return true;
    return prev_->is_punct('<') && prev2_ != nullptr && prev2_->is_punct(':');
  }

  // The last two input trees stepped over in the current group.
  void passed(const tok::Token* t) {
    prev2_ = prev_;
    prev_ = t;
  }

  void copy_fragment(const tok::Token& group, bool wrap) {
    const tok::Range contents{&group + 1, &group + group.close_offset()};
    if (!wrap || contents.empty() || tok::next_tree(contents.begin) == contents.end) {
      out_.append(tok::Range{&group, contents.end + 1});
      return;
    }
    std::size_t index = out_.open(tok::Delimiter::Parenthesis, group.span, group.span_open);
    out_.append(contents);
    out_.close(index, group.span_close());
  }

  // `in` is at a `.` followed by `next`; rewrites `.var`, `.0` and `.0.1` and consumes them.
  // The local keeps the span of the user's token, so that the compiler reads the expression
  // around it as the user's own code; `Display::to_tokens` binds it.
  Status shorthand(syn::Cursor& in, const tok::Token& next, bool& rewritten) {
    const syn::LitKind kind = syn::lit_kind(next);
    std::uint32_t index = 0;
    std::uint32_t second = 0;
    bool named = false;
    const std::size_t local = out_.size();
    if (next.is_ident()) {
      // A field's name: `.try` names a field of 2015 code.
      if (!syn::passes_declared_name_test(next)) return syn::ok();
      out_.push_user_local(next.text, next.span, next.is_raw());
      named = true;
    } else if (kind == syn::LitKind::Int) {
      if (const char* wrong = read_index(next.text, index)) return attr_error(next.span, wrong);
      out_.push_user_local(tuple_binding(index), next.span);
    } else if (kind == syn::LitKind::Float && split_float_index(next, index, second)) {
      out_.push_user_local(tuple_binding(index), next.span);
      out_.push_punct('.', tok::Spacing::Alone, next.span);
      out_.push_integer(second, next.span);
    } else {
      return syn::ok();
    }
    if (shorthands_ != nullptr) {
      shorthands_->push_back(Shorthand{out_.tokens[local], in.token()->span, named, index});
    }
    in.bump();          // `.`
    passed(in.bump());  // the name or index
    begin_expr_ = false;
    rewritten = true;
    return syn::ok();
  }

  syn::Cursor& top_;
  bool begin_expr_;
  Vec<Shorthand>* shorthands_;
  const tok::Token* prev_ = nullptr;
  const tok::Token* prev2_ = nullptr;
  Vec<OpenGroup> groups_;
  tok::TokenStream out_;
};

}  // namespace

Result<tok::TokenStream> parse_token_expr(syn::Cursor& input, bool begin_expr, Vec<Shorthand>* shorthands) {
  return Rewriter(input, begin_expr, shorthands).run();
}

}  // namespace faultmark
