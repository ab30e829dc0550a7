// ASCII character classes: the one table behind every reader of text that needs them (the
// lexer, literals, format strings, templates). Non-ASCII identifier characters are xid.hpp's.
#pragma once

#include "inline.hpp"

namespace faultmark::ascii {

FAULTMARK_INLINE constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The value of a hexadecimal digit, -1 for any other character.
constexpr int hex_value(unsigned char c) {
  return is_digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
constexpr bool is_hex_digit(unsigned char c) { return hex_value(c) >= 0; }
// The white space a string literal's line continuation skips (and our templates hold): space,
// tab, line feed and carriage return, as the compiler's unescaping skips them.
FAULTMARK_INLINE constexpr bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Rust's `char::is_whitespace` on ASCII: space and tab to carriage return (vertical tab and form
// feed included), what the format-string parser trims around a placeholder's parts.
constexpr bool is_whitespace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The ASCII identifier characters: a letter or `_`, then letters, digits and `_`.
constexpr bool is_ident_start(unsigned char c) { return is_alpha(c) || c == '_'; }
constexpr bool is_ident_continue(unsigned char c) { return is_ident_start(c) || is_digit(c); }

}  // namespace faultmark::ascii
