// The identifier table and the UTF-8 reading it needs.
//
// The table (xid_table.inc, written by tools/gen-xid-table.py) is sorted, disjoint ranges of
// XID_Continue characters, each flagged when it is XID_Start, so a lookup is one binary search
// over about a thousand pairs, and the table costs nothing to build: it is constant data.
#include "xid.hpp"

#include <cstdint>

#include "ascii.hpp"

namespace faultmark {

namespace {

constexpr std::uint32_t xid_start_flag = 0x80000000u;

constexpr std::uint32_t xid_ranges[] = {
#include "xid_table.inc"
};
constexpr std::size_t xid_range_count = sizeof(xid_ranges) / sizeof(xid_ranges[0]) / 2;

// The range holding `c`: 0 for none, 1 for XID_Continue only, 2 for XID_Start.
int xid_class(char32_t c) {
  if (c < 0x80) {
    const auto a = static_cast<unsigned char>(c);
    return ascii::is_alpha(a) ? 2 : ascii::is_ident_continue(a) ? 1 : 0;
  }
  std::size_t lo = 0;
  std::size_t hi = xid_range_count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t first = xid_ranges[2 * mid] & ~xid_start_flag;
    const std::uint32_t last = xid_ranges[2 * mid + 1];
    if (c < first) {
      hi = mid;
    } else if (c > last) {
      lo = mid + 1;
    } else {
      return (xid_ranges[2 * mid] & xid_start_flag) != 0 ? 2 : 1;
    }
  }
  return 0;
}

}  // namespace

bool is_xid_start(char32_t c) { return xid_class(c) == 2; }
bool is_xid_continue(char32_t c) { return xid_class(c) != 0; }

CodePoint decode_utf8(StrView s, std::size_t i) {
  if (i >= s.size()) return {};
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  char32_t value = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    value = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    value = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    value = b0 & 0x07u;
  } else {
    return {};
  }
  if (s.size() - i < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {};
    value = (value << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 2 && value < 0x80) || (length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
      value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {};
  }
  return {value, length};
}

bool valid_utf8(StrView s) {
  // Nearly every text is plain ASCII, which needs no decoding: skipped over plain pointers, as
  // this runs over every byte the derive writes, without an optimiser.
  const char* const end = s.data() + s.size();
  const char* c = s.data();
  while (c != end && static_cast<unsigned char>(*c) < 0x80) ++c;
  for (std::size_t i = static_cast<std::size_t>(c - s.data()); i < s.size();) {
    const std::size_t length = decode_utf8(s, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::size_t ident_length(StrView s) {
  CodePoint c = decode_utf8(s, 0);
  if (c.length == 0 || !(c.value == '_' || is_xid_start(c.value))) return 0;
  std::size_t n = c.length;
  for (;;) {
    c = decode_utf8(s, n);
    if (c.length == 0 || !is_xid_continue(c.value)) return n;
    n += c.length;
  }
}

}  // namespace faultmark
