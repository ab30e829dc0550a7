// The lexer: one forward pass over the bytes, one token at a time.
//
// It stands in for the compiler wherever the compiler is absent (tests, the expansion tool,
// fuzzers, benchmarks), so its tokens are the ones the compiler's proc_macro interface would hand
// over: multi-character operators arrive as single characters marked Joint when the next token
// is adjacent punctuation, lifetimes as a Joint `'` and an identifier, doc comments as `#[doc =
// "..."]`, and literals with their exact source text. Open groups live on an explicit stack, so
// nesting depth costs heap, not call stack. Every byte is visited a bounded number of times, and
// line/column bookkeeping advances with the cursor, so the whole pass is linear.
//
// Columns count characters (UTF-8 code points), not bytes, which is what a reader of the source
// sees. The source is checked to be UTF-8 first, so that no later step sees a broken sequence.
#include "lexer.hpp"

#include <algorithm>

#include "../base/ascii.hpp"
#include "../base/xid.hpp"

namespace faultmark::lex {

tok::Span SpanTable::add(SpanInfo info) {
  spans_.push_back(info);
  return static_cast<tok::Span>(spans_.size() - 1);
}

namespace {

void append_position(Str& out, Position p) {
  tok::append_decimal(out, p.line);
  out.push_back(':');
  tok::append_decimal(out, p.column);
}

}  // namespace

Str SpanTable::format(tok::Span span) const { return format(span, span); }

Str SpanTable::format(tok::Span start, tok::Span end) const {
  // A generated token resolved elsewhere shows as its place, then `/call_site` or `/mixed_site`.
  const char* resolution = (start & tok::resolve_at_call_site)    ? "/call_site"
                           : (start & tok::resolve_at_mixed_site) ? "/mixed_site"
                                                                  : "";
  if (start == tok::mixed_site && end == tok::mixed_site) return "mixed_site";
  start = tok::location(start);
  end = tok::location(end);
  if (start == tok::call_site && end == tok::call_site) return "call_site";
  Str out;
  if (const tok::Span foreign = start < spans_.size() ? end : start; foreign >= spans_.size()) {
    // A span from some other table: say so rather than pass it off as a position.
    out = "unknown span ";
    tok::append_decimal(out, foreign);
    return out;
  }
  append_position(out, spans_[start].start);
  out.push_back('-');
  append_position(out, spans_[end].end);
  out += resolution;
  return out;
}

namespace {

// Byte length of a non-ASCII whitespace character at `i` (the ones Rust accepts), else 0.
std::size_t unicode_space_length(StrView s, std::size_t i) {
  const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  if (at(0) == 0xC2 && at(1) == 0x85) return 2;  // U+0085 next line
  if (at(0) == 0xE2 && at(1) == 0x80) {
    const unsigned c = at(2);
    // U+200E, U+200F (direction marks), U+2028, U+2029 (line and paragraph separators)
    if (c == 0x8E || c == 0x8F || c == 0xA8 || c == 0xA9) return 3;
  }
  return 0;
}

bool is_ascii_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class Lexer {
 public:
  Lexer(StrView src, SpanTable& spans) : src_(src), spans_(spans) {}

  Result<tok::TokenStream> run();

 private:
  struct OpenGroup {
    std::size_t index;  // of the Open token
    Position start;
    char delimiter;
  };

  StrView src_;
  SpanTable& spans_;
  tok::TokenStream out_;
  Vec<OpenGroup> open_;
  std::size_t i_ = 0;
  Position pos_{1, 1};

  unsigned char at(std::size_t k) const { return i_ + k < src_.size() ? static_cast<unsigned char>(src_[i_ + k]) : 0u; }
  bool at_end() const { return i_ >= src_.size(); }

  void bump() {
    const auto c = static_cast<unsigned char>(src_[i_++]);
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++pos_.column;
    }
  }
  void bump(std::size_t n) {
    for (std::size_t k = 0; k < n && !at_end(); ++k) bump();
  }
  // The length of the character at `i_ + k` when it can start an identifier (`_` or XID_Start,
  // the compiler's rule), else 0.
  std::size_t ident_start_at(std::size_t k) const {
    const CodePoint c = decode_utf8(src_, i_ + k);
    return c.length != 0 && (c.value == '_' || is_xid_start(c.value)) ? c.length : 0;
  }
  void bump_ident_chars() {
    for (;;) {
      const CodePoint c = decode_utf8(src_, i_);
      if (c.length == 0 || !is_xid_continue(c.value)) return;
      bump(c.length);
    }
  }

  tok::Span span_from(Position start) { return spans_.add({start, pos_}); }
  // The span of the single character under the cursor (an empty span at the end of input).
  tok::Span char_span() {
    Position end = pos_;
    if (!at_end()) {
      if (at(0) == '\n') {
        end.column = pos_.column + 1;
      } else {
        ++end.column;
      }
    }
    return spans_.add({pos_, end});
  }
  Error error_here(Str text) { return error_at(char_span(), std::move(text)); }
  Error error_at_start(Position start, Str text) {
    Position end{start.line, start.column + 1};
    return error_at(spans_.add({start, end}), std::move(text));
  }

  Status check_utf8();
  void skip_whitespace();
  Status comment();
  void doc_attribute(StrView body, bool inner, tok::Span span);
  Status ident_or_prefixed();
  void ident(bool raw, Position start, std::size_t text_start);
  Status number();
  Status quoted(Position start, std::size_t text_start, char quote, const char* what);
  Status raw_string(Position start, std::size_t text_start);
  Status char_or_lifetime();
  void suffix() {
    if (ident_start_at(0) != 0) bump_ident_chars();
  }
  void literal(Position start, std::size_t text_start);
  void punct();
  Status open_group();
  Status close_group();
};

Result<tok::TokenStream> Lexer::run() {
  if (Status s = check_utf8(); !s.ok()) return s.error();
  // A byte order mark is not part of the text; the compiler drops it before counting columns.
  if (src_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
  while (true) {
    skip_whitespace();
    if (at_end()) break;
    const unsigned char c = at(0);
    Status s = ok();
    if (c == '/' && (at(1) == '/' || at(1) == '*')) {
      s = comment();
    } else if (c == 'r' || c == 'b' || c == 'c') {
      s = ident_or_prefixed();
    } else if (ident_start_at(0) != 0) {
      const Position start = pos_;
      const std::size_t text_start = i_;
      bump_ident_chars();
      ident(false, start, text_start);
    } else if (ascii::is_digit(c)) {
      s = number();
    } else if (c == '"') {
      const Position start = pos_;
      const std::size_t text_start = i_;
      s = quoted(start, text_start, '"', "string literal");
    } else if (c == '\'') {
      s = char_or_lifetime();
    } else if (c == '(' || c == '[' || c == '{') {
      s = open_group();
    } else if (c == ')' || c == ']' || c == '}') {
      s = close_group();
    } else if (tok::is_punct_char(static_cast<char>(c))) {
      punct();
    } else {
      Str shown;
      if (c < 0x20 || c == 0x7F) {
        static const char hex[] = "0123456789abcdef";
        shown = "\\u{";
        if (c >= 0x10) shown.push_back(hex[c >> 4]);
        shown.push_back(hex[c & 0xF]);
        shown.push_back('}');
      } else {
        shown = src_.substr(i_, std::max<std::size_t>(decode_utf8(src_, i_).length, 1));
      }
      return error_here("unknown start of token: " + shown);
    }
    if (!s.ok()) return s.error();
  }
  if (!open_.empty()) {
    const OpenGroup& g = open_.back();
    return error_at_start(g.start, Str("unclosed delimiter `") + g.delimiter + "`");
  }
  return std::move(out_);
}

Status Lexer::check_utf8() {
  for (std::size_t k = 0; k < src_.size();) {
    const std::size_t len = decode_utf8(src_, k).length;
    if (len == 0) {
      bump(k - i_);
      return error_here("source is not valid UTF-8");
    }
    k += len;
  }
  return ok();
}

void Lexer::skip_whitespace() {
  while (!at_end()) {
    if (is_ascii_space(at(0))) {
      bump();
    } else if (const std::size_t n = unicode_space_length(src_, i_); n != 0) {
      bump(n);
    } else {
      break;
    }
  }
}

Status Lexer::comment() {
  const Position start = pos_;
  const std::size_t begin = i_;
  if (at(1) == '/') {
    // `///` is outer doc and `//!` inner doc, but `////...` is a plain comment.
    const bool outer = at(2) == '/' && at(3) != '/';
    const bool inner = at(2) == '!';
    while (!at_end() && at(0) != '\n') bump();
    if (outer || inner) {
      StrView body = src_.substr(begin + 3, i_ - begin - 3);
      if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
      doc_attribute(body, inner, span_from(start));
    }
    return ok();
  }
  // `/**` is outer doc and `/*!` inner doc, but `/***...` and the empty `/**/` are plain.
  const bool outer = at(2) == '*' && at(3) != '*' && at(3) != '/';
  const bool inner = at(2) == '!';
  bump(2);
  std::size_t depth = 1;
  while (depth > 0) {
    if (at_end()) return error_at_start(start, "unterminated block comment");
    if (at(0) == '/' && at(1) == '*') {
      ++depth;
      bump(2);
    } else if (at(0) == '*' && at(1) == '/') {
      --depth;
      bump(2);
    } else {
      bump();
    }
  }
  if (outer || inner) {
    doc_attribute(src_.substr(begin + 3, i_ - begin - 5), inner, span_from(start));
  }
  return ok();
}

void Lexer::doc_attribute(StrView body, bool inner, tok::Span span) {
  out_.push_punct('#', tok::Spacing::Alone, span);
  if (inner) out_.push_punct('!', tok::Spacing::Alone, span);
  const std::size_t group = out_.open(tok::Delimiter::Bracket, span, span);
  out_.push_ident("doc", span);
  out_.push_punct('=', tok::Spacing::Alone, span);
  tok::Token lit;
  lit.kind = tok::Kind::Literal;
  lit.set_origin(tok::LitOrigin::String);
  // The compiler reads CRLF sources as LF; so does the value of a doc comment.
  Str value;
  value.reserve(body.size());
  for (std::size_t k = 0; k < body.size(); ++k) {
    if (body[k] == '\r' && k + 1 < body.size() && body[k + 1] == '\n') continue;
    value.push_back(body[k]);
  }
  lit.text = value;
  lit.text = tok::keep(tok::literal_text(lit));
  lit.set_origin(tok::LitOrigin::Input);
  lit.span = span;
  out_.push(lit);
  out_.close(group, span);
}

// Identifiers starting with `r`, `b` or `c` may instead be raw identifiers or the prefix of a
// byte, C or raw literal.
Status Lexer::ident_or_prefixed() {
  const Position start = pos_;
  const std::size_t text_start = i_;
  const unsigned char c = at(0);
  if (c == 'b' && at(1) == '\'') {
    bump();
    return quoted(start, text_start, '\'', "byte literal");
  }
  if ((c == 'b' || c == 'c') && at(1) == '"') {
    bump();
    return quoted(start, text_start, '"', c == 'b' ? "byte string literal" : "C string literal");
  }
  std::size_t r = 0;  // offset of the `r` of a raw form
  if (c == 'r') {
    r = 0;
  } else if ((c == 'b' || c == 'c') && at(1) == 'r') {
    r = 1;
  } else {
    bump_ident_chars();
    ident(false, start, text_start);
    return ok();
  }
  std::size_t hashes = 0;
  while (at(r + 1 + hashes) == '#') ++hashes;
  if (at(r + 1 + hashes) == '"') {
    bump(r);
    return raw_string(start, text_start);
  }
  if (r == 0 && hashes == 1 && ident_start_at(2) != 0) {
    bump(2);
    const std::size_t name_start = i_;
    bump_ident_chars();
    const StrView name = src_.substr(name_start, i_ - name_start);
    if (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self") {
      Str message(1, '`');
      message.append(name).append("` cannot be a raw identifier");
      return error_at(span_from(start), std::move(message));
    }
    ident(true, start, name_start);
    return ok();
  }
  bump_ident_chars();
  ident(false, start, text_start);
  return ok();
}

void Lexer::ident(bool raw, Position start, std::size_t text_start) {
  out_.push_ident(src_.substr(text_start, i_ - text_start), span_from(start), raw);
}

void Lexer::literal(Position start, std::size_t text_start) {
  tok::Token t;
  t.kind = tok::Kind::Literal;
  t.set_origin(tok::LitOrigin::Input);
  t.text = tok::keep(src_.substr(text_start, i_ - text_start));
  t.span = span_from(start);
  out_.push(std::move(t));
}

Status Lexer::number() {
  const Position start = pos_;
  const std::size_t text_start = i_;
  if (at(0) == '0' && (at(1) == 'x' || at(1) == 'o' || at(1) == 'b')) {
    const bool hex = at(1) == 'x';
    bump(2);
    bool digits = false;
    while (!at_end() && (at(0) == '_' || (hex ? ascii::is_hex_digit(at(0)) : ascii::is_digit(at(0))))) {
      digits = digits || at(0) != '_';
      bump();
    }
    if (!digits) return error_at_start(start, "no valid digits found for number");
    suffix();
    literal(start, text_start);
    return ok();
  }
  const auto digits = [&] {
    while (!at_end() && (ascii::is_digit(at(0)) || at(0) == '_')) bump();
  };
  digits();
  bool fraction_only = false;
  // `1.2` and `2.` are floats, but `1..2` is a range and `1.foo` a field or method access.
  if (at(0) == '.' && at(1) != '.' && ident_start_at(1) == 0) {
    bump();
    if (ascii::is_digit(at(0))) {
      digits();
    } else {
      fraction_only = true;  // `2.` takes neither an exponent nor a suffix
    }
  }
  if (!fraction_only && (at(0) == 'e' || at(0) == 'E')) {
    std::size_t k = 1;
    const bool sign = at(k) == '+' || at(k) == '-';
    if (sign) ++k;
    bool any = false;
    while (ascii::is_digit(at(k)) || at(k) == '_') {
      any = any || at(k) != '_';
      ++k;
    }
    if (any) {
      bump(k);
    } else if (sign) {
      return error_at_start(start, "expected at least one digit in exponent");
    }
  }
  if (!fraction_only) suffix();
  literal(start, text_start);
  return ok();
}

// A quoted literal whose opening quote is under the cursor: a string, a byte string, a C string
// or a byte literal. A backslash escapes the next character, which covers `\"` and line
// continuations; escapes are checked by whoever reads the literal's value, as in the compiler.
Status Lexer::quoted(Position start, std::size_t text_start, char quote, const char* what) {
  bump();
  while (true) {
    if (at_end() || (quote == '\'' && at(0) == '\n')) {
      return error_at_start(start, Str("unterminated ") + what);
    }
    const unsigned char c = at(0);
    if (c == '\\') {
      bump();
      if (!at_end()) bump();
    } else if (c == static_cast<unsigned char>(quote)) {
      bump();
      break;
    } else {
      bump();
    }
  }
  suffix();
  literal(start, text_start);
  return ok();
}

// The cursor is on the `r` of `r#*"`, whatever prefix came before.
Status Lexer::raw_string(Position start, std::size_t text_start) {
  bump();
  std::size_t hashes = 0;
  while (at(0) == '#') {
    ++hashes;
    bump();
  }
  if (hashes > 255) {
    return error_at_start(start,
                          "too many `#` symbols: raw strings may be delimited by up to 255 `#` "
                          "symbols");
  }
  bump();  // the opening quote
  while (true) {
    if (at_end()) return error_at_start(start, "unterminated raw string");
    if (at(0) == '"') {
      std::size_t k = 0;
      while (k < hashes && at(1 + k) == '#') ++k;
      if (k == hashes) {
        bump(1 + hashes);
        break;
      }
    }
    bump();
  }
  suffix();
  literal(start, text_start);
  return ok();
}

// `'` starts a character literal (`'a'`, `'\n'`, `'\''`) or a lifetime or label (`'a`,
// `'static`). One character followed by a quote is a character; otherwise an identifier
// after the quote is a lifetime.
Status Lexer::char_or_lifetime() {
  const Position start = pos_;
  const std::size_t text_start = i_;
  if (at(1) == '\\') return quoted(start, text_start, '\'', "character literal");
  if (at(1) == '\'') return error_at_start(start, "empty character literal");
  const std::size_t len = i_ + 1 < src_.size() ? decode_utf8(src_, i_ + 1).length : 0;
  if (len != 0 && at(1) != '\n' && at(1 + len) == '\'') {
    bump(2 + len);
    suffix();
    literal(start, text_start);
    return ok();
  }
  if (len != 0 && ident_start_at(1) != 0) {
    bump();
    out_.push_punct('\'', tok::Spacing::Joint, span_from(start));
    const Position name_start = pos_;
    bool raw = false;
    if (at(0) == 'r' && at(1) == '#' && ident_start_at(2) != 0) {
      raw = true;
      bump(2);
    }
    const std::size_t name_byte = i_;
    bump_ident_chars();
    const StrView name = src_.substr(name_byte, i_ - name_byte);
    if (raw && (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self")) {
      // The compiler refuses these too: it could not hand them over as raw identifiers.
      Str message(1, '`');
      message.append(name).append("` cannot be a raw lifetime");
      return error_at(span_from(start), std::move(message));
    }
    out_.push_ident(name, span_from(name_start), raw);
    return ok();
  }
  if (ascii::is_digit(at(1))) return error_at_start(start, "lifetimes cannot start with a number");
  return error_at_start(start, "unterminated character literal");
}

// One punctuation character. Like the compiler, it is Joint when the next token starts right
// after it and is punctuation too; a lifetime, a character literal or a comment is not.
void Lexer::punct() {
  const Position start = pos_;
  const char c = static_cast<char>(at(0));
  const unsigned char next = at(1);
  const bool comment_next = next == '/' && (at(2) == '/' || at(2) == '*');
  const bool joint = next != 0 && next != '\'' && !comment_next && tok::is_punct_char(static_cast<char>(next));
  bump();
  out_.push_punct(c, joint ? tok::Spacing::Joint : tok::Spacing::Alone, span_from(start));
}

Status Lexer::open_group() {
  const Position start = pos_;
  const char c = static_cast<char>(at(0));
  bump();
  const tok::Span open_span = span_from(start);
  const std::size_t index = out_.open(tok::delimiter_of(c), open_span, open_span);
  open_.push_back(OpenGroup{index, start, c});
  return ok();
}

Status Lexer::close_group() {
  const char c = static_cast<char>(at(0));
  if (open_.empty()) {
    return error_here(Str("unexpected closing delimiter: `") + c + "`");
  }
  const OpenGroup g = open_.back();
  if (tok::close_char(tok::delimiter_of(g.delimiter)) != c) {
    return error_here(Str("mismatched closing delimiter: `") + c + "`");
  }
  open_.pop_back();
  const Position start = pos_;
  bump();
  const tok::Span close_span = span_from(start);
  out_.tokens[g.index].span = spans_.add({g.start, pos_});
  out_.close(g.index, close_span);
  return ok();
}

const char* delimiter_text(tok::Delimiter d, bool opening) {
  switch (d) {
    case tok::Delimiter::Parenthesis: return opening ? "(" : ")";
    case tok::Delimiter::Brace: return opening ? "{" : "}";
    case tok::Delimiter::Bracket: return opening ? "[" : "]";
    case tok::Delimiter::None: return "none";
  }
  return "?";
}

}  // namespace

Result<tok::TokenStream> lex(StrView source, SpanTable& spans) {
  Lexer lexer(source, spans);
  return lexer.run();
}

Str dump(tok::Range range, const SpanTable& spans) {
  Str out;
  for (const tok::Token* t = range.begin; t != range.end; ++t) {
    switch (t->kind) {
      case tok::Kind::Ident:
        out += "ident ";
        if (t->is_raw()) out += "r#";
        out += t->text;
        break;
      case tok::Kind::Punct:
        out += "punct ";
        out += t->text;
        out += t->joint() ? " joint" : " alone";
        break;
      case tok::Kind::Literal:
        out += "literal ";
        out += tok::literal_text(*t);
        break;
      case tok::Kind::Open:
        out += "open ";
        out += delimiter_text(t->delimiter(), true);
        break;
      case tok::Kind::Close:
        out += "close ";
        out += delimiter_text(t->delimiter(), false);
        break;
    }
    out.push_back(' ');
    out += spans.format(t->span);
    out.push_back('\n');
  }
  return out;
}

}  // namespace faultmark::lex
