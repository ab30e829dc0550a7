// Shorthand expansion and the explicit named arguments of a message.
//
// `expand_shorthand` walks the format string once, left to right, copying it into the new string
// as it goes; each placeholder that names a field becomes a named argument appended to the
// argument tokens, one per field and use (its Display, its value, the pointer it holds), under a
// name that no other field or argument can have. Every decision on the way is a hash lookup (the
// field of a member, whether a name is already an argument), so the walk is linear in the string
// and the fields however many placeholders there are. A placeholder the rewrite cannot make sense
// of stops it and leaves the message exactly as the user wrote it: the formatting macro then
// reports the string with its own diagnostics, which are better than anything we could say.
//
// The named arguments are found by stepping over each argument expression whole, so that a `=`
// inside an expression is not taken for a name; when that fails on something the scanner does
// not know, a plain token search for `, name =` at the top level answers instead.
#include "fmt.hpp"

#include <cstdint>

#include "../base/ascii.hpp"
#include "../base/move.hpp"
#include "../base/xid.hpp"
#include "../quote/quote.hpp"
#include "../syntax/expr.hpp"
#include "scan_expr.hpp"

namespace faultmark {

bool FmtArguments::contains(const Str& name) const {
  if (index_.size() == named.size()) return index_.find(name) != TextIndex::npos;
  // Names pushed onto `named` directly are not indexed; answer correctly all the same.
  for (const Str& n : named) {
    if (n == name) return true;
  }
  return false;
}

bool FmtArguments::insert(Str name) {
  if (contains(name)) return false;
  if (index_.size() == named.size()) index_.insert(name);
  named.push_back(move(name));
  return true;
}

const tok::Range* FmtArguments::value_of(const Str& name) const {
  if (!listed || named_positions.size() != named.size() || index_.size() != named.size()) return nullptr;
  const std::size_t at = index_.find(name);
  if (at == TextIndex::npos) return nullptr;
  return &values[named_positions[at]];
}

namespace {

// An identifier as its text, raw ones with their `r#`.
Str ident_text(const tok::Token& ident) {
  Str text = ident.is_raw() ? "r#" : "";
  text += ident.text;
  return text;
}

// The identifier of `name =` at the cursor (keywords included, `==` excluded), or nullptr.
const tok::Token* named_argument(const syn::Cursor& input) {
  const tok::Token* name = input.token();
  if (!name || !name->is_ident()) return nullptr;
  const tok::Token* eq = input.peek_tree(1);
  if (!eq || !eq->is_punct('=')) return nullptr;
  if (eq->joint()) {
    const tok::Token* next = input.peek_tree(2);
    if (next && next->is_punct('=')) return nullptr;
  }
  return name;
}

}  // namespace

bool is_parser_full() {
  // `{ trait Trait {} }`: a parser that handles items inside blocks reads it as a block.
  tok::TokenStream probe;
  const std::size_t outer = probe.open(tok::Delimiter::Brace, tok::call_site);
  probe.push_ident("trait", tok::call_site);
  probe.push_ident("Trait", tok::call_site);
  const std::size_t inner = probe.open(tok::Delimiter::Brace, tok::call_site);
  probe.close(inner);
  probe.close(outer);
  syn::Cursor input = syn::Cursor::over(probe);
  Result<syn::ExprKind> expr = syn::parse_expr(input);
  return expr.ok() && *expr == syn::ExprKind::Block;
}

Status try_explicit_named_args(syn::Cursor& input, FmtArguments& args) {
  // Asked at the first argument, and only for this pass.
  bool asked = false;
  bool full = false;
  while (!input.eof()) {
    if (!input.punct(',')) return input.error("expected `,`");
    if (input.eof()) break;
    if (const tok::Token* name = named_argument(input)) {
      input.bump();
      input.bump();
      if (args.insert(ident_text(*name))) args.named_positions.push_back(args.values.size());
    } else {
      args.unnamed = true;
    }
    if (!asked) {
      full = is_parser_full();
      asked = true;
    }
    const syn::Cursor value = input;
    syn::Cursor trial = input;
    if (full && syn::parse_expr(trial)) {
      input = trial;
    } else {
      Status scanned = scan_expr(input);
      if (!scanned) return scanned;
    }
    args.values.push_back(value.until(input));
  }
  args.listed = true;
  return syn::ok();
}

FmtArguments fallback_explicit_named_args(syn::Cursor& input) {
  FmtArguments args;
  while (!input.eof()) {
    if (input.token()->is_punct(',')) {
      syn::Cursor after = input;
      after.bump();
      if (const tok::Token* name = named_argument(after)) {
        after.bump();
        after.bump();
        input = after;
        args.insert(ident_text(*name));
        continue;
      }
    }
    input.bump();
  }
  return args;
}

FmtArguments explicit_named_args(syn::Cursor& input) {
  syn::Cursor trial = input;
  FmtArguments precise;
  if (try_explicit_named_args(trial, precise)) {
    input = trial;
    return precise;
  }
  trial = input;
  FmtArguments heuristic = fallback_explicit_named_args(trial);
  input = trial;
  return heuristic;
}

namespace {

constexpr std::size_t npos = TextIndex::npos;

// Removes the first `n` characters from `read` and returns them.
StrView take(StrView& read, std::size_t n) {
  StrView taken = read.substr(0, n);
  read.remove_prefix(n);
  return taken;
}

StrView take_int(StrView& read) {
  std::size_t n = 0;
  while (n < read.size() && ascii::is_digit(read[n])) ++n;
  return take(read, n);
}

// The identifier's text (Unicode identifier characters, as the compiler reads them), `r#`
// included when it starts with one.
StrView take_ident(StrView& read) {
  const std::size_t prefix = read.substr(0, 2) == "r#" ? 2 : 0;
  return take(read, prefix + syn::ident_length(read.substr(prefix)));
}

// What may follow `r#`: the compiler refuses to make raw identifiers of anything else, and
// handing it one would abort the whole compilation instead of reporting the string.
constexpr StrView not_raw[] = {"_", "self", "Self", "super", "crate"};

bool is_valid_raw(StrView name) {
  if (name.empty() || ascii::is_digit(name[0])) return false;
  for (StrView word : not_raw) {
    if (name == word) return false;
  }
  return true;
}

// False when the decimal `digits` do not fit.
bool parse_u32(StrView digits, std::uint32_t& out) {
  std::uint64_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

// The trait a placeholder asks of its field, by the last character of its format spec; any
// other character asks for Display.
struct SpecTrait {
  char last;
  Trait trait;
};

constexpr SpecTrait spec_traits[] = {
    {'?', Trait::Debug},   {'o', Trait::Octal},  {'x', Trait::LowerHex}, {'X', Trait::UpperHex},
    {'p', Trait::Pointer}, {'b', Trait::Binary}, {'e', Trait::LowerExp}, {'E', Trait::UpperExp},
};

Trait trait_of_spec(char last) {
  for (const SpecTrait& s : spec_traits) {
    if (s.last == last) return s.trait;
  }
  return Trait::Display;
}

// Members by their text (an identifier as written, `r#` included; an index in decimal, which
// no identifier can look like) to the field's position. The first field of a text wins.
class MemberIndex {
 public:
  explicit MemberIndex(const Vec<Field>& fields) {
    positions_.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Member& m = fields[i].member;
      Str key;
      if (m.named) {
        key = ident_text(m.ident);
      } else {
        tok::append_decimal(key, m.index);
      }
      if (keys_.insert(move(key)).added) positions_.push_back(i);
    }
  }

  // The field's position, or `npos`.
  std::size_t find(StrView key) const {
    std::size_t k = keys_.find(key);
    return k == npos ? npos : positions_[k];
  }

 private:
  TextIndex keys_;
  Vec<std::size_t> positions_;  // by key position
};

// What a placeholder asks of the value it names, and so which argument it needs: the Display of
// a field whose type may be a path, through the runtime's `display` helper, so that paths display
// too, whatever width, fill or precision the spec carries; the pointer a pointer-like field holds
// (the binding is a reference to the field, so `{:p}` is given the field itself, as `self.0`
// would be); or the value, for every other trait and for the Display of any other field.
enum class Use : unsigned char { Display, Pointer, Value };
constexpr std::size_t use_count = 3;

Use use_of(Trait t) {
  if (t == Trait::Display) return Use::Display;
  return t == Trait::Pointer ? Use::Pointer : Use::Value;
}

// Whether a field's type may need the display helper: it names `Path` or `PathBuf` anywhere
// (`&Path`, `Box<Path>`, `Cow<'a, Path>`, `std::path::PathBuf`). Only those fields get it, since
// every other type shows with `{}` exactly when it has `Display`; a field that fits neither is
// then reported by the formatting macro with the compiler's own message, as it would be in a
// hand-written impl. A path type behind an alias the derive cannot see needs `.display()`.
bool may_be_path(const Field& field) {
  if (field.ty == nullptr) return false;
  for (const tok::Token* t = field.ty->tokens.begin; t != field.ty->tokens.end; ++t) {
    if (t->is_ident() && (t->text == "Path" || t->text == "PathBuf")) return true;
  }
  return false;
}

// One placeholder that refers to a member (or to a name that may be a local).
struct Placeholder {
  std::size_t field = npos;    // its position when it is a field
  Str local;                   // the binding it formats, without `r#`
  bool raw = false;            // `local` is a raw identifier
  Str preferred;               // the argument name to give it when that name is free
  bool user_argument = false;  // it names one of the user's own arguments, used as it is
};

// The names of the arguments the rewrite adds. Each (value, use) pair gets one name, reused by
// every placeholder that asks the same of the same value; no name is given twice, and none is
// the name of an argument the user wrote, so a placeholder's argument never resolves to another
// field or argument however the names print (`r#type` and `r_type`, `0` and `_0`). The first
// name a value gets is the one the placeholder suggests (`path`, `_0`, `r_type`); a taken one, or
// the value's second, is `__` before it, then `_` after it until it is free.
class ArgumentNames {
 public:
  ArgumentNames(std::size_t fields, const FmtArguments& user)
      : slots_(fields * use_count, 0), locals_start_(fields * use_count) {
    for (const Str& name : user.named) taken_.insert(name);
  }

  // The name for `use` of field `field`, or of the local `key` (its text, `r#` included) when
  // `field` is npos; `added` is set when it is new (the argument is still to be written).
  Str name(std::size_t field, StrView key, Use use, const Str& preferred, bool& added) {
    std::size_t* slot = nullptr;
    bool first_of_value = true;
    if (field != npos) {
      slot = &slots_[field * use_count + static_cast<std::size_t>(use)];
      for (std::size_t u = 0; u < use_count; ++u) {
        if (slots_[field * use_count + u] != 0) first_of_value = false;
      }
    } else {
      const TextIndex::Inserted local = locals_.insert(Str(key));
      const std::size_t at = locals_start_ + local.position;
      if (local.added) slots_.resize(at + 1, 0);
      slot = &slots_[at];
    }
    added = *slot == 0;
    if (!added) return taken_.text(*slot - 1);
    Str candidate = preferred;
    if (!first_of_value || taken_.find(candidate) != npos) candidate = "__" + preferred;
    while (taken_.find(candidate) != npos) candidate += '_';
    *slot = taken_.insert(move(candidate)).position + 1;
    return taken_.text(*slot - 1);
  }

 private:
  TextIndex taken_;  // the user's argument names, then every name given
  // Position in `taken_` + 1, per (field, use), then per local by its position in `locals_`;
  // 0 for none.
  Vec<std::size_t> slots_;
  std::size_t locals_start_;
  TextIndex locals_;  // names that are no field, by their text
};

// The whole rewrite, kept apart from the `Display` so that stopping early leaves it untouched.
class Expansion {
 public:
  Expansion(const Display& display, const Vec<Field>& fields)
      : fields_(fields),
        member_index_(fields),
        named_args_(user_arguments(display)),
        names_(fields.size(), named_args_),
        span_(display.fmt.span),
        args_(display.args) {
    has_trailing_comma_ = !args_.empty() && args_.tokens.back().is_punct(',');
  }

  // Rewrites `fmt`; false when it stopped early. Sets `saw_brace` when a `{` was met.
  bool run(StrView fmt, bool& saw_brace);

  void apply(Display& display) {
    tok::TokenStream literal;
    literal.push_string(out_, span_);
    display.fmt = move(literal.tokens.front());
    display.fmt_value = move(out_);
    display.args = move(args_);
    display.has_bonus_display = has_bonus_display_;
    display.implied_bounds = move(implied_bounds_);
  }

 private:
  enum class Step : unsigned char { Next, Placeholder, Stop };

  static FmtArguments user_arguments(const Display& display) {
    syn::Cursor explicit_args = syn::Cursor::over(display.args);
    return explicit_named_args(explicit_args);
  }

  Step read_member(StrView& read, Placeholder& p);
  void append_argument(const Str& name, const Placeholder& p, Use use);
  // `may_be_path` of a field, asked once per field however often the message names it.
  bool is_path_field(std::size_t field) {
    if (path_fields_.empty()) path_fields_.resize(fields_.size(), 0);
    unsigned char& known = path_fields_[field];
    if (known == 0) known = may_be_path(fields_[field]) ? 2 : 1;
    return known == 2;
  }

  const Vec<Field>& fields_;
  Vec<unsigned char> path_fields_;  // per field: 0 not asked yet, 1 no path, 2 may be a path
  MemberIndex member_index_;
  FmtArguments named_args_;
  ArgumentNames names_;
  tok::Span span_;
  Str out_;
  tok::TokenStream args_;
  bool has_trailing_comma_ = false;
  bool has_bonus_display_ = false;
  ImpliedBounds implied_bounds_;
};

// Reads what follows a `{`: a member (Placeholder), something that is copied as it is (Next),
// or a placeholder that cannot be rewritten (Stop).
Expansion::Step Expansion::read_member(StrView& read, Placeholder& p) {
  const char first = read.front();
  if (ascii::is_digit(first)) {
    StrView digits = take_int(read);
    std::uint32_t index = 0;
    if (!parse_u32(digits, index)) return Step::Stop;
    Str decimal;
    tok::append_decimal(decimal, index);
    p.field = member_index_.find(decimal);
    if (p.field == npos) {
      // Not a field: a positional reference to the explicit arguments.
      out_.append(digits);
      return Step::Next;
    }
    p.local = tuple_binding(index);
    p.preferred = p.local;
    return Step::Placeholder;
  }
  if (syn::ident_length(read) != 0) {
    StrView text = take_ident(read);
    p.raw = text.substr(0, 2) == "r#";
    StrView name = p.raw ? text.substr(2) : text;
    if (p.raw && !is_valid_raw(name)) return Step::Stop;
    p.field = member_index_.find(text);
    p.local = Str(name);
    p.preferred = p.raw ? "r_" + p.local : p.local;
    // A raw name cannot be written in a format string, so it never names an argument.
    p.user_argument = !p.raw && named_args_.contains(p.local);
    return Step::Placeholder;
  }
  return Step::Next;
}

void Expansion::append_argument(const Str& name, const Placeholder& p, Use use) {
  // The helper is called by its path, resolved at the call site like the binding; the error for
  // a field it cannot show points at the format string, where the user asked for `{}`.
  static const quote::Template path_display(R"(
    faultmark::__private::display($binding).faultmark_display()
  )");
  if (!has_trailing_comma_) args_.push_punct(',', tok::Spacing::Alone, span_);
  args_.push_ident(name, span_);
  args_.push_punct('=', tok::Spacing::Alone, span_);
  if (use == Use::Pointer) args_.push_punct('*', tok::Spacing::Alone, span_);
  // A field's binding resolves where the generated pattern binds it; any other name where the
  // user wrote it.
  if (p.field == npos) {
    args_.push_ident(p.local, span_, p.raw);
  } else if (use == Use::Display) {
    tok::TokenStream binding;
    binding.push_binding(p.local, span_, p.raw);
    path_display.place(args_, span_, {{"binding", binding}});
    has_bonus_display_ = true;
  } else {
    args_.push_binding(p.local, span_, p.raw);
  }
  has_trailing_comma_ = false;
}

bool Expansion::run(StrView read, bool& saw_brace) {
  // The next `}` at or after the read position, once searched for: the placeholders before it
  // share that one search, so the message is scanned for `}` once in all, not once for each.
  const char* next_close = nullptr;
  for (;;) {
    const std::size_t brace = read.find('{');
    if (brace == StrView::npos) break;
    saw_brace = true;
    out_.append(read.substr(0, brace + 1));
    read.remove_prefix(brace + 1);
    if (!read.empty() && read.front() == '{') {
      out_.push_back('{');
      read.remove_prefix(1);
      continue;
    }
    if (read.empty()) return false;

    Placeholder p;
    const Step step = read_member(read, p);
    if (step == Step::Stop) return false;
    if (step == Step::Next) continue;

    Use use = Use::Value;
    if (p.field != npos) {
      if (next_close == nullptr || next_close < read.data()) {
        const std::size_t found = read.find('}');
        if (found == StrView::npos) return false;
        next_close = read.data() + found;
      }
      const auto close = static_cast<std::size_t>(next_close - read.data());
      const Trait trait = close == 0 ? Trait::Display : trait_of_spec(read[close - 1]);
      implied_bounds_.insert(p.field, trait);
      use = use_of(trait);
      // Without the helper a Display is the value, and shares its argument.
      if (use == Use::Display && !is_path_field(p.field)) use = Use::Value;
    }
    if (p.user_argument) {
      out_.append(p.local);
      continue;
    }
    bool added = false;
    const Str key = p.raw ? "r#" + p.local : p.local;
    const Str name = names_.name(p.field, key, use, p.preferred, added);
    out_.append(name);
    if (!added) continue;
    append_argument(name, p, use);
  }
  out_.append(read);
  return true;
}

}  // namespace

void expand_shorthand(Display& display, const Vec<Field>& fields) {
  const StrView fmt = display.fmt_value;
  if (fmt.find('}') != StrView::npos) display.requires_fmt_machinery = true;
  Expansion expansion(display, fields);
  bool saw_brace = false;
  const bool finished = expansion.run(fmt, saw_brace);
  if (saw_brace) display.requires_fmt_machinery = true;
  if (finished) expansion.apply(display);
}

// ---------------------------------------------------------------------------------------------
// Mistakes in a message.
//
// A second walk over the format string as the user wrote it, reading each placeholder as the
// formatting macro will: which argument it formats (a field, an argument by position or name, or
// the next one in turn) and with which trait. It runs before the rewrite, which it leaves alone:
// the rewrite's choices (which name an argument gets) are not mistakes, and what the walk cannot
// read it leaves to the compiler, as the rewrite does. Lookups are hashed, so the walk stays
// linear in the string and the fields.

namespace {

// Whether `value` is `self` itself, behind any `&`, `*` and parentheses: formatted with Display,
// it is the very Display being written.
bool is_self(tok::Range value) {
  for (;;) {
    while (!value.empty() && (value.begin->is_punct('&') || value.begin->is_punct('*'))) ++value.begin;
    if (value.empty() || tok::next_tree(value.begin) != value.end) return false;
    const tok::Token& only = *value.begin;
    if (!only.is_open(tok::Delimiter::Parenthesis) && !only.is_open(tok::Delimiter::None)) {
      return only.is_ident("self");
    }
    value = tok::Range{&only + 1, &only + only.close_offset()};
  }
}

// Without the whitespace the formatting macro allows before a placeholder's `}`.
StrView trim_end(StrView text) {
  while (!text.empty() && ascii::is_whitespace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// What one placeholder formats: the next argument in turn (`{}`), one by position (`{1}`) or
// one by name (`{x}`), with the trait its spec asks for.
struct Reference {
  enum class Kind : unsigned char { Next, Index, Name };
  Kind kind = Kind::Next;
  std::uint32_t index = 0;
  StrView name;  // without `r#`
  bool raw = false;
  Trait trait = Trait::Display;
  bool star_precision = false;  // `.*`: the precision is the next argument in turn
};

// Reads the placeholder after a `{` (the escape `{{` already ruled out); false when the
// formatting macro would refuse it, which is then its business.
bool read_reference(StrView& read, Reference& r) {
  if (ascii::is_digit(read.front())) {
    r.kind = Reference::Kind::Index;
    if (!parse_u32(take_int(read), r.index)) return false;
  } else if (syn::ident_length(read) != 0) {
    r.kind = Reference::Kind::Name;
    const StrView text = take_ident(read);
    r.raw = text.substr(0, 2) == "r#";
    r.name = r.raw ? text.substr(2) : text;
    if (r.raw && !is_valid_raw(r.name)) return false;
  }
  const std::size_t close = read.find('}');
  if (close == StrView::npos) return false;
  StrView spec = trim_end(read.substr(0, close));
  read.remove_prefix(close + 1);
  if (spec.empty()) return true;
  if (spec.front() != ':') return false;
  spec.remove_prefix(1);
  r.star_precision = spec.find(".*") != StrView::npos;
  if (!spec.empty()) r.trait = trait_of_spec(spec.back());
  return true;
}

// `{}`, `{1}` or `{x}` with `suffix` inside after the argument (`:?` for the advice).
Str placeholder_text(const Reference& r, StrView suffix) {
  Str text = "`{";
  if (r.kind == Reference::Kind::Index) tok::append_decimal(text, r.index);
  if (r.kind == Reference::Kind::Name) text += r.name;
  text += suffix;
  text += "}`";
  return text;
}

constexpr std::size_t listed_fields = 10;

class MessageCheck {
 public:
  MessageCheck(const Display& display, const Vec<Field>& fields, StrView owner)
      : display_(display), fields_(fields), members_(fields), owner_(owner) {
    syn::Cursor explicit_args = syn::Cursor::over(display.args);
    args_ = explicit_named_args(explicit_args);
  }

  Status run() {
    Status placeholders = check_placeholders(display_.fmt_value);
    if (!placeholders) return placeholders;
    return check_shorthands();
  }

 private:
  Status check_placeholders(StrView read) {
    for (;;) {
      const std::size_t brace = read.find('{');
      if (brace == StrView::npos) return ok();
      read.remove_prefix(brace + 1);
      if (!read.empty() && read.front() == '{') {
        read.remove_prefix(1);
        continue;
      }
      Reference r;
      if (read.empty() || !read_reference(read, r)) return ok();
      Status status = check_reference(r);
      if (!status) return status;
    }
  }

  Status check_reference(const Reference& r) {
    if (r.star_precision) ++next_;
    switch (r.kind) {
      case Reference::Kind::Next: return check_argument(r, next_++);
      case Reference::Kind::Index: {
        Str decimal;
        tok::append_decimal(decimal, r.index);
        if (members_.find(decimal) != npos || !args_.listed) return ok();
        if (r.index < args_.values.size()) return check_argument(r, r.index);
        Str text = "no field `" + decimal + "` on `" + owner_ + "`";
        text += ", and the message has no argument ";
        text += decimal;
        return error_at(display_.fmt.span, with_fields(move(text)));
      }
      case Reference::Kind::Name: break;
    }
    if (r.raw) return ok();
    const Str name(r.name);
    if (args_.contains(name)) {
      const tok::Range* value = args_.value_of(name);
      return value == nullptr ? ok() : check_value(r, *value);
    }
    if (name == "self" && r.trait == Trait::Display) {
      return error_at(display_.fmt.span,
                      "`{self}` displays the error inside its own Display and recurses forever; use "
                      "`{self:?}` or a field");
    }
    return ok();
  }

  // The argument at `position` of those the user wrote, when there is one.
  Status check_argument(const Reference& r, std::size_t position) {
    if (!args_.listed || position >= args_.values.size()) return ok();
    return check_value(r, args_.values[position]);
  }

  Status check_value(const Reference& r, tok::Range value) {
    if (r.trait != Trait::Display || !is_self(value)) return ok();
    Str text = placeholder_text(r, "");
    text += " displays `self`, the error inside its own Display, and recurses forever; use ";
    text += placeholder_text(r, ":?");
    text += " or a field";
    return syn::error_spanned(value, move(text));
  }

  Status check_shorthands() {
    for (const Shorthand& s : display_.shorthands) {
      Str name;
      if (s.named) {
        // `x` and `r#x` are one identifier.
        name = s.local.text;
        if (members_.find(name) != npos || members_.find("r#" + name) != npos) continue;
      } else {
        tok::append_decimal(name, s.index);
        if (members_.find(name) != npos) continue;
      }
      Error error = error_at(s.dot, with_fields("no field `" + name + "` on `" + owner_ + "`"));
      error.messages.front().end = s.local.span;
      return error;
    }
    return ok();
  }

  // `text` and the fields there are: "; fields: `a`, `b`", the first few of many.
  Str with_fields(Str text) const {
    if (fields_.empty()) return text + "; it has no fields";
    text += "; fields: ";
    const std::size_t shown = fields_.size() < listed_fields ? fields_.size() : listed_fields;
    for (std::size_t i = 0; i < shown; ++i) {
      if (i != 0) text += ", ";
      text += '`';
      const Member& m = fields_[i].member;
      if (m.named) {
        text += ident_text(m.ident);
      } else {
        tok::append_decimal(text, m.index);
      }
      text += '`';
    }
    if (shown < fields_.size()) {
      text += " and ";
      tok::append_decimal(text, fields_.size() - shown);
      text += " more";
    }
    return text;
  }

  const Display& display_;
  const Vec<Field>& fields_;
  MemberIndex members_;
  StrView owner_;
  FmtArguments args_;
  std::size_t next_ = 0;  // the position `{}` takes next
};

}  // namespace

Status check_message(const Display& display, const Vec<Field>& fields, StrView owner) {
  return MessageCheck(display, fields, owner).run();
}

Status complete_message(Display& display, const Vec<Field>& fields, StrView owner) {
  Status checked = check_message(display, fields, owner);
  if (!checked) return checked;
  expand_shorthand(display, fields);
  return ok();
}

}  // namespace faultmark
