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

bool starts_with(StrView text, StrView prefix) { return text.substr(0, prefix.size()) == prefix; }

// After a prefix letter (`b`, `c`, `r`): a quote, or `r` then a quote or `#`.
bool is_raw_start(StrView rest) { return !rest.empty() && (rest[0] == '"' || rest[0] == '#'); }

// The base a number's prefix (`0x`, `0o`, `0b`) gives it; 10 without one.
unsigned radix_of(StrView text) {
  if (starts_with(text, "0x")) return 16;
  if (starts_with(text, "0o")) return 8;
  if (starts_with(text, "0b")) return 2;
  return 10;
}

bool is_float_suffix(StrView suffix) {
  return suffix == "f32" || suffix == "f64" || suffix == "f16" || suffix == "f128";
}

LitKind number_kind(StrView text) {
  if (radix_of(text) != 10) return LitKind::Int;
  std::size_t i = 0;
  while (i < text.size() && (ascii::is_digit(text[i]) || text[i] == '_')) ++i;
  if (i < text.size() && (text[i] == '.' || text[i] == 'e' || text[i] == 'E')) return LitKind::Float;
  return is_float_suffix(text.substr(i)) ? LitKind::Float : LitKind::Int;
}

// A lead byte (`0xxxxxxx`, `110xxxxx`, `1110xxxx` or `11110xxx` for 0 to 3 more bytes), then
// six bits per continuation byte (`10xxxxxx`), most significant first.
void push_utf8(Str& out, std::uint32_t c) {
  static constexpr unsigned char lead[] = {0x00, 0xC0, 0xE0, 0xF0};
  int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  out += static_cast<char>(lead[more] | (c >> (6 * more)));
  while (more-- > 0) out += static_cast<char>(0x80 | ((c >> (6 * more)) & 0x3F));
}

// Decodes the escape that starts after the backslash at `text[i]`; advances `i` past it.
// Returns the message of what is wrong, or nullptr.
const char* decode_escape(StrView text, std::size_t& i, Str& out) {
  if (i >= text.size()) return "unterminated string literal";
  char c = text[i++];
  // The one-character escapes and the characters they stand for, position by position.
  constexpr StrView simple = "nrt\\0'\"";
  constexpr char meaning[] = {'\n', '\r', '\t', '\\', '\0', '\'', '"'};
  std::size_t simple_at = simple.find(c);
  if (simple_at != StrView::npos) {
    out += meaning[simple_at];
    return nullptr;
  }
  switch (c) {
    case '\n':
    case '\r':
      // A line continuation: the newline and the whitespace that starts the next line vanish.
      while (i < text.size() && ascii::is_space(text[i])) ++i;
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

// The decoders fill `lit` and return the message of what is wrong, or nullptr.
const char* decode_plain(StrView text, StrLit& lit) {
  std::size_t i = 1;  // past the opening quote
  for (;;) {
    if (i >= text.size()) return "unterminated string literal";
    char c = text[i++];
    if (c == '"') break;
    if (c == '\\') {
      if (const char* message = decode_escape(text, i, lit.value)) return message;
      continue;
    }
    if (c == '\r' && i < text.size() && text[i] == '\n') continue;  // CRLF reads as LF
    lit.value += c;
  }
  lit.suffix = Str(text.substr(i));
  return nullptr;
}

const char* decode_raw(StrView text, StrLit& lit) {
  std::size_t i = 1;  // past the `r`
  std::size_t hashes = 0;
  while (i < text.size() && text[i] == '#') ++hashes, ++i;
  if (i >= text.size() || text[i] != '"') return "invalid raw string literal";
  ++i;
  for (;;) {
    if (i >= text.size()) return "unterminated raw string literal";
    char c = text[i];
    if (c == '"' && text.size() - i - 1 >= hashes &&
        text.substr(i + 1, hashes).find_first_not_of('#') == StrView::npos) {
      i += 1 + hashes;
      break;
    }
    ++i;
    if (c == '\r' && i < text.size() && text[i] == '\n') continue;
    lit.value += c;
  }
  lit.suffix = Str(text.substr(i));
  return nullptr;
}

// Reads a string literal into `lit`; returns the message of what is wrong, or nullptr.
const char* read_str(const tok::Token& literal, StrLit& lit) {
  if (lit_kind(literal) != LitKind::Str) return "expected string literal";
  StrView text = literal.text;
  if (literal.origin() == tok::LitOrigin::String) {
    lit.value.append(text);
    return nullptr;
  }
  return text[0] == 'r' ? decode_raw(text, lit) : decode_plain(text, lit);
}

// Reads an integer literal's text into `lit`; returns the message of what is wrong, or nullptr.
const char* read_int(StrView text, IntLit& lit) {
  // `_1` is an identifier: a literal starts with a digit.
  if (text.empty() || !ascii::is_digit(text[0])) return "expected integer literal";
  unsigned base = radix_of(text);
  std::size_t i = base == 10 ? 0 : 2;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') continue;
    int digit = base == 16 ? ascii::hex_value(c) : ascii::is_digit(c) ? c - '0' : -1;
    if (digit < 0) break;
    if (static_cast<unsigned>(digit) >= base) return "invalid digit in integer literal";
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
  if (!any_digit) return "expected integer literal";
  StrView suffix = text.substr(i);
  // `1e5` and `1f32` are floats; a suffix is an identifier (Unicode ones included).
  if (!suffix.empty() && (ident_length(suffix) != suffix.size() ||
                          (base == 10 && (suffix[0] == 'e' || suffix[0] == 'E' || is_float_suffix(suffix))))) {
    return "expected integer literal";
  }
  lit.suffix = Str(suffix);
  return nullptr;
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
  if (first == '\'') return LitKind::Char;
  if (ascii::is_digit(first)) return number_kind(text);
  // A string: an optional `b` or `c` prefix, then `"` or a raw string's `r`.
  LitKind kind = LitKind::Str;
  if (first == 'b' || first == 'c') {
    text.remove_prefix(1);
    if (first == 'b' && starts_with(text, "'")) return LitKind::Byte;
    kind = first == 'b' ? LitKind::ByteStr : LitKind::CStr;
  }
  if (starts_with(text, "\"") || (starts_with(text, "r") && is_raw_start(text.substr(1)))) return kind;
  return LitKind::Unknown;
}

Result<StrLit> parse_str(const tok::Token& literal) {
  StrLit lit;
  if (const char* message = read_str(literal, lit)) return error_at(literal.span, message);
  return lit;
}

Result<IntLit> parse_int(StrView text) {
  IntLit lit;
  if (const char* message = read_int(text, lit)) return error_at(tok::call_site, message);
  return lit;
}

}  // namespace faultmark::syn
