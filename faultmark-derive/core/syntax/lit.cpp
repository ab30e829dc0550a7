// Literals from their source text.
//
// The compiler hands literals over as source text, so the value of a string or integer is
// decoded here, once, when a caller asks. Decoding is a single forward pass. The compiler has
// already rejected malformed literals in real input; the checks here keep hand-made or lexed
// test input from producing wrong values silently.
#include "lit.hpp"

#include <climits>

#include "../base/ascii.hpp"
#include "../base/xid.hpp"

namespace faultmark::syn {

namespace {

bool starts_with(StrView text, StrView prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// After a prefix letter (`b`, `c`, `r`): a quote, or `r` then a quote or `#`.
bool is_raw_start(StrView rest) { return !rest.empty() && (rest[0] == '"' || rest[0] == '#'); }

LitKind number_kind(StrView text) {
  if (starts_with(text, "0x") || starts_with(text, "0o") || starts_with(text, "0b")) return LitKind::Int;
  std::size_t i = 0;
  while (i < text.size() && (ascii::is_digit(text[i]) || text[i] == '_')) ++i;
  if (i < text.size() && (text[i] == '.' || text[i] == 'e' || text[i] == 'E')) return LitKind::Float;
  StrView suffix = text.substr(i);
  if (suffix == "f32" || suffix == "f64" || suffix == "f16" || suffix == "f128") return LitKind::Float;
  return LitKind::Int;
}

void push_utf8(Str& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decodes the escape that starts after the backslash at `text[i]`; advances `i` past it.
// Returns the message of what is wrong, or nullptr.
const char* decode_escape(StrView text, std::size_t& i, Str& out) {
  if (i >= text.size()) return "unterminated string literal";
  char c = text[i++];
  switch (c) {
    case 'n': out += '\n'; return nullptr;
    case 'r': out += '\r'; return nullptr;
    case 't': out += '\t'; return nullptr;
    case '\\': out += '\\'; return nullptr;
    case '0': out += '\0'; return nullptr;
    case '\'': out += '\''; return nullptr;
    case '"': out += '"'; return nullptr;
    case '\n':
    case '\r':
      // A line continuation: the newline and the whitespace that starts the next line vanish.
      while (i < text.size() && is_space(text[i])) ++i;
      return nullptr;
    case 'x': {
      if (i + 2 > text.size()) return "invalid hex escape in string literal";
      int hi = ascii::hex_value(text[i]);
      int lo = ascii::hex_value(text[i + 1]);
      if (hi < 0 || lo < 0) return "invalid hex escape in string literal";
      if (hi > 7) return "out of range hex escape in string literal";
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
      return nullptr;
    }
    case 'u': {
      if (i >= text.size() || text[i] != '{') return "invalid unicode escape in string literal";
      ++i;
      std::uint32_t value = 0;
      int digits = 0;
      while (i < text.size() && text[i] != '}') {
        char d = text[i++];
        if (d == '_' && digits > 0) continue;
        int v = ascii::hex_value(d);
        if (v < 0 || ++digits > 6) return "invalid unicode escape in string literal";
        value = value * 16 + static_cast<std::uint32_t>(v);
      }
      if (i >= text.size() || digits == 0) return "invalid unicode escape in string literal";
      ++i;
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return "invalid unicode character escape in string literal";
      }
      push_utf8(out, value);
      return nullptr;
    }
    default: return "unknown character escape in string literal";
  }
}

Result<StrLit> decode_plain(StrView text, tok::Span span) {
  StrLit lit;
  std::size_t i = 1;  // past the opening quote
  for (;;) {
    if (i >= text.size()) return error_at(span, "unterminated string literal");
    char c = text[i++];
    if (c == '"') break;
    if (c == '\\') {
      if (const char* message = decode_escape(text, i, lit.value)) return error_at(span, message);
      continue;
    }
    if (c == '\r' && i < text.size() && text[i] == '\n') continue;  // CRLF reads as LF
    lit.value += c;
  }
  lit.suffix = Str(text.substr(i));
  return lit;
}

Result<StrLit> decode_raw(StrView text, tok::Span span) {
  std::size_t i = 1;  // past the `r`
  std::size_t hashes = 0;
  while (i < text.size() && text[i] == '#') ++hashes, ++i;
  if (i >= text.size() || text[i] != '"') return error_at(span, "invalid raw string literal");
  ++i;
  StrLit lit;
  for (;;) {
    if (i >= text.size()) return error_at(span, "unterminated raw string literal");
    char c = text[i];
    if (c == '"' && text.size() - i - 1 >= hashes && text.substr(i + 1, hashes).find_first_not_of('#') ==
                                                          StrView::npos) {
      i += 1 + hashes;
      break;
    }
    ++i;
    if (c == '\r' && i < text.size() && text[i] == '\n') continue;
    lit.value += c;
  }
  lit.suffix = Str(text.substr(i));
  return lit;
}

}  // namespace

LitKind lit_kind(const tok::Token& literal) {
  if (!literal.is_literal()) return LitKind::Unknown;
  if (literal.origin() == tok::LitOrigin::String) return LitKind::Str;
  if (literal.origin() == tok::LitOrigin::Integer) return LitKind::Int;
  StrView text = literal.text;
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);  // a negative number built by a macro
  if (text.empty()) return LitKind::Unknown;
  char first = text[0];
  StrView rest = text.substr(1);
  if (first == '"') return LitKind::Str;
  if (first == '\'') return LitKind::Char;
  if (first == 'r' && is_raw_start(rest)) return LitKind::Str;
  if (first == 'b' || first == 'c') {
    bool bytes = first == 'b';
    if (!rest.empty() && rest[0] == '"') return bytes ? LitKind::ByteStr : LitKind::CStr;
    if (bytes && !rest.empty() && rest[0] == '\'') return LitKind::Byte;
    if (!rest.empty() && rest[0] == 'r' && is_raw_start(rest.substr(1))) return bytes ? LitKind::ByteStr : LitKind::CStr;
    return LitKind::Unknown;
  }
  if (ascii::is_digit(first)) return number_kind(text);
  return LitKind::Unknown;
}

Result<StrLit> parse_str(const tok::Token& literal) {
  if (lit_kind(literal) != LitKind::Str) return error_at(literal.span, "expected string literal");
  if (literal.origin() == tok::LitOrigin::String) return StrLit{Str(literal.text), Str()};
  StrView text = literal.text;
  return text[0] == 'r' ? decode_raw(text, literal.span) : decode_plain(text, literal.span);
}

Result<IntLit> parse_int(StrView text) {
  // `_1` is an identifier: a literal starts with a digit.
  if (text.empty() || !ascii::is_digit(text[0])) return error_at(tok::call_site, "expected integer literal");
  unsigned base = 10;
  std::size_t i = 0;
  if (starts_with(text, "0x")) {
    base = 16;
  } else if (starts_with(text, "0o")) {
    base = 8;
  } else if (starts_with(text, "0b")) {
    base = 2;
  }
  if (base != 10) i = 2;
  IntLit lit;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') continue;
    int digit = base == 16 ? ascii::hex_value(c) : ascii::is_digit(c) ? c - '0' : -1;
    if (digit < 0) break;
    if (static_cast<unsigned>(digit) >= base) return error_at(tok::call_site, "invalid digit in integer literal");
    any_digit = true;
    if (lit.overflow) continue;
    std::uint64_t d = static_cast<std::uint64_t>(digit);
    if (lit.value > (UINT64_MAX - d) / base) {
      lit.overflow = true;
      lit.value = UINT64_MAX;
    } else {
      lit.value = lit.value * base + d;
    }
  }
  if (!any_digit) return error_at(tok::call_site, "expected integer literal");
  StrView suffix = text.substr(i);
  if (!suffix.empty()) {
    // `1e5` and `1f32` are floats; a suffix is an identifier (Unicode ones included).
    if (ident_length(suffix) != suffix.size() || (base == 10 && (suffix[0] == 'e' || suffix[0] == 'E'))) {
      return error_at(tok::call_site, "expected integer literal");
    }
    if (base == 10 && (suffix == "f32" || suffix == "f64" || suffix == "f16" || suffix == "f128")) {
      return error_at(tok::call_site, "expected integer literal");
    }
  }
  lit.suffix = Str(suffix);
  return lit;
}

}  // namespace faultmark::syn
