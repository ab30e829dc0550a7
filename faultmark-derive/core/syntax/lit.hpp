// Literals: classification from source text and decoding of string and integer values.
#pragma once

#include <cstdint>

#include "../base/error.hpp"
#include "../base/str.hpp"
#include "../base/str_view.hpp"
#include "../tokens/token.hpp"

namespace faultmark::syn {

enum class LitKind : unsigned char { Str, ByteStr, CStr, Byte, Char, Int, Float, Unknown };

// The kind of a literal token by its source text (raw strings count as Str, ByteStr, CStr).
LitKind lit_kind(const tok::Token& literal);

// The value of a plain or raw string literal with every escape decoded, and its suffix.
struct StrLit {
  Str value;
  Str suffix;
};
Result<StrLit> parse_str(const tok::Token& literal);

// An integer literal read from source text such as `0x1F_u8`, `1_000` or `7`.
struct IntLit {
  std::uint64_t value = 0;
  bool overflow = false;  // the value does not fit 64 bits
  Str suffix;             // `u8`, `usize`, ... or empty
};
// Fails when the text is not an integer literal.
Result<IntLit> parse_int(StrView text);

}  // namespace faultmark::syn
