// Identifier characters: a Rust identifier is an XID_Start character or `_`, then XID_Continue
// characters, the Unicode properties the compiler's lexer uses (the table follows the compiler's
// Unicode version). The one table behind these serves every place that reads identifiers out
// of text: format-string placeholders, and the lexer of the tests and tools. The UTF-8 decoder
// under them is the one every UTF-8 check uses (the lexer's source, the texts handed back to the
// compiler).
#pragma once

#include <cstddef>

#include "str_view.hpp"

namespace faultmark {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// The code point at `s[i]` and the length of its UTF-8 sequence; length 0 when the bytes there
// are not one well-formed sequence (or `i` is at the end).
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};
CodePoint decode_utf8(StrView s, std::size_t i);
// Whether `s` is UTF-8 as Rust defines it throughout: no overlong forms, surrogates or code
// points past U+10FFFF.
bool valid_utf8(StrView s);

// The byte length of the identifier characters at the start of `s`: an identifier start then
// continue characters, or 0 when `s` does not start with an identifier start. Raw-identifier
// prefixes (`r#`) are the caller's business.
std::size_t ident_length(StrView s);

}  // namespace faultmark

namespace faultmark::syn {
using faultmark::CodePoint;
using faultmark::decode_utf8;
using faultmark::ident_length;
using faultmark::is_xid_continue;
using faultmark::is_xid_start;
}  // namespace faultmark::syn
