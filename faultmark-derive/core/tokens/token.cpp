// Token layer: builders, copying and printing of flat token trees.
//
// Everything here is a loop over the vector; nothing recurses, so a stream nested 100,000 deep
// prints and copies like a flat one. Groups are closed by index rather than by pointer because
// the vector may grow while a group is open. Printing is deliberately span-blind and fully
// determined by the token sequence, since the printed text is what types and bounds are
// compared by.
#include "token.hpp"

#include "../base/error.hpp"

namespace faultmark::tok {

bool Token::is_ident(StrView name) const { return kind == Kind::Ident && flag == 0 && text == name; }
bool Token::is_punct(char c) const { return kind == Kind::Punct && text.size() == 1 && text[0] == c; }
bool Token::is_open(Delimiter d) const { return kind == Kind::Open && delimiter() == d; }

void Token::set_spacing(Spacing s) {
  FAULTMARK_ASSERT(kind == Kind::Punct, "Token: spacing of a token that is no punctuation");
  flag = static_cast<std::uint8_t>(s);
}

const Token* next_tree(const Token* t) { return t->kind == Kind::Open ? t + t->close_offset() + 1 : t + 1; }

TokenStream::TokenStream() = default;
TokenStream::TokenStream(const TokenStream& other) = default;
TokenStream::TokenStream(TokenStream&& other) noexcept = default;
TokenStream& TokenStream::operator=(const TokenStream& other) = default;
TokenStream& TokenStream::operator=(TokenStream&& other) noexcept = default;

Range TokenStream::range() const { return {begin(), end()}; }
std::size_t TokenStream::open(Delimiter delimiter, Span span) { return open(delimiter, span, span); }
void TokenStream::append(const TokenStream& other) { append(other.range()); }

Span Range::first_span() const {
  if (empty()) return call_site;
  return begin->span;
}

Span Range::last_span() const {
  if (empty()) return call_site;
  const Token* last = end - 1;
  // A range holds whole trees, so a trailing Close ends a group whose Open carries its span.
  if (last->kind == Kind::Close) last -= last->open_offset();
  return last->span;
}

void TokenStream::push_ident(StrView name, Span span, bool raw) {
  Token t;
  t.kind = Kind::Ident;
  t.set_raw(raw);
  t.span = span;
  t.text = keep(name);
  tokens.push_back(move(t));
}

void TokenStream::push_binding(StrView name, Span span, bool raw) {
  push_ident(name, resolved_at_call_site(span), raw || is_edition_keyword(name));
}

void TokenStream::push_user_local(StrView name, Span span, bool raw) {
  push_ident(name, span, raw || is_edition_keyword(name));
}

void TokenStream::push_punct(char c, Spacing spacing, Span span) {
  Token t;
  t.kind = Kind::Punct;
  t.set_spacing(spacing);
  t.span = span;
  t.text = char_text(c);
  tokens.push_back(move(t));
}

void TokenStream::push_comma() { push_punct(',', Spacing::Alone, call_site); }

void TokenStream::push_op(StrView op, Span span) {
  for (std::size_t i = 0; i < op.size(); ++i) {
    push_punct(op[i], i + 1 < op.size() ? Spacing::Joint : Spacing::Alone, span);
  }
}

void TokenStream::push_lifetime(StrView name, Span span) {
  // Accept the name with or without its quote; callers holding `'a` need not strip it.
  if (!name.empty() && name.front() == '\'') name.remove_prefix(1);
  push_punct('\'', Spacing::Joint, span);
  push_ident(name, span);
}

void TokenStream::push_string(StrView value, Span span) {
  Token t;
  t.kind = Kind::Literal;
  t.set_origin(LitOrigin::String);
  t.span = span;
  t.text = keep(value);
  tokens.push_back(move(t));
}

void append_decimal(Str& out, std::uint64_t value) {
  char digits[20];  // 2^64 has 20 digits
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

void TokenStream::push_integer(std::uint64_t value, Span span) {
  Token t;
  t.kind = Kind::Literal;
  t.set_origin(LitOrigin::Integer);
  t.span = span;
  Str digits;
  append_decimal(digits, value);
  t.text = keep(digits);
  tokens.push_back(move(t));
}

std::size_t TokenStream::open(Delimiter delimiter, Span span, Span span_open) {
  Token t;
  t.kind = Kind::Open;
  t.set_delimiter(delimiter);
  t.span = span;
  t.span_open = span_open;
  tokens.push_back(move(t));
  return tokens.size() - 1;
}

namespace {

void check_open(const Vec<Token>& tokens, std::size_t open_index) {
  if (open_index >= tokens.size() || tokens[open_index].kind != Kind::Open || tokens[open_index].close_offset() != 0) {
    throw InternalError{"token group closed twice or never opened"};
  }
}

}  // namespace

void TokenStream::close(std::size_t open_index) {
  check_open(tokens, open_index);
  close(open_index, tokens[open_index].span);
}

void TokenStream::close(std::size_t open_index, Span span_close) {
  check_open(tokens, open_index);
  Token t;
  t.kind = Kind::Close;
  t.set_delimiter(tokens[open_index].delimiter());
  t.span = span_close;
  const auto distance = static_cast<std::uint32_t>(tokens.size() - open_index);
  t.set_group_offset(distance);
  tokens[open_index].set_group_offset(distance);
  tokens.push_back(move(t));
}

void TokenStream::append(Range range) {
  if (range.empty()) return;
  if (!holds(range)) {
    tokens.insert(tokens.end(), range.begin, range.end);
    return;
  }
  // Copying a stream into itself: growing the vector would invalidate the range, so work
  // with indices into the reserved storage.
  const auto first = static_cast<std::size_t>(range.begin - tokens.data());
  const std::size_t count = range.size();
  reserve_more(count);
  for (std::size_t i = 0; i < count; ++i) tokens.push_back(tokens[first + i]);
}

bool TokenStream::holds(Range range) const {
  const auto at = reinterpret_cast<std::uintptr_t>(range.begin);
  const auto base = reinterpret_cast<std::uintptr_t>(tokens.data());
  return !range.empty() && at >= base && at < base + tokens.size() * sizeof(Token);
}

void TokenStream::reserve_more(std::size_t extra, Range* views, std::size_t view_count) {
  const std::size_t needed = tokens.size() + extra;
  if (needed <= tokens.capacity()) return;
  // The old storage by address: the views into it are moved to the same places in the new
  // storage, since the tokens they view are copied there and the stream no longer owns them.
  const auto old_base = reinterpret_cast<std::uintptr_t>(tokens.data());
  const std::uintptr_t old_end = old_base + tokens.size() * sizeof(Token);
  const std::size_t doubled = 2 * tokens.capacity();
  tokens.reserve(needed > doubled ? needed : doubled);
  for (std::size_t v = 0; v < view_count; ++v) {
    Range& r = views[v];
    const auto at = reinterpret_cast<std::uintptr_t>(r.begin);
    if (r.empty() || at < old_base || at >= old_end) continue;
    const std::size_t count = (reinterpret_cast<std::uintptr_t>(r.end) - at) / sizeof(Token);
    r.begin = tokens.data() + (at - old_base) / sizeof(Token);
    r.end = r.begin + count;
  }
}

namespace {

void append_delimiter(Str& out, Delimiter d, bool opening) {
  if (d != Delimiter::None) out.push_back(opening ? open_char(d) : close_char(d));
}

void append_hex(Str& out, std::uint32_t value) {
  static const char digits[] = "0123456789abcdef";
  char buf[8];
  std::size_t n = 0;
  do {
    buf[n++] = digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(buf[--n]);
}

void append_escaped(Str& out, StrView value) {
  out.push_back('"');
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += "\\u{";
      append_hex(out, c);
      out.push_back('}');
    } else if (c == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(value[i + 1]) <= 0x9F) {
      // The C1 control characters U+0080..U+009F, which would otherwise pass through invisibly.
      out += "\\u{";
      append_hex(out, static_cast<unsigned char>(value[i + 1]));
      out.push_back('}');
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

}  // namespace

Str literal_text(const Token& literal) {
  if (literal.origin() == LitOrigin::String) {
    Str out;
    out.reserve(literal.text.size() + 2);
    append_escaped(out, literal.text);
    return out;
  }
  return Str(literal.text);
}

Str to_text(Range range) {
  Str out;
  bool space = false;  // whether the next printed token is preceded by a space
  for (const Token* t = range.begin; t != range.end; ++t) {
    if ((t->kind == Kind::Open || t->kind == Kind::Close) && t->delimiter() == Delimiter::None) {
      continue;
    }
    if (space) out.push_back(' ');
    space = true;
    switch (t->kind) {
      case Kind::Ident:
        if (t->is_raw()) out += "r#";
        out += t->text;
        break;
      case Kind::Punct:
        out += t->text;
        space = !t->joint();
        break;
      case Kind::Literal:
        if (t->origin() == LitOrigin::String) {
          append_escaped(out, t->text);
        } else {
          out += t->text;
        }
        break;
      case Kind::Open: append_delimiter(out, t->delimiter(), true); break;
      case Kind::Close: append_delimiter(out, t->delimiter(), false); break;
    }
  }
  return out;
}

bool is_edition_keyword(StrView name) {
  return name == "async" || name == "await" || name == "dyn" || name == "try" || name == "gen";
}

bool is_punct_char(char c) {
  switch (c) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|':
    case '@':
    case '.':
    case ',':
    case ';':
    case ':':
    case '#':
    case '$':
    case '?':
    case '\'': return true;
    default: return false;
  }
}

}  // namespace faultmark::tok
