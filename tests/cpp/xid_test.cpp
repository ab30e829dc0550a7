// The identifier table against the compiler's rule (XID_Start or `_`, then XID_Continue) and the
// UTF-8 reading around it.
#include <gtest/gtest.h>

#include <string>

#include "base/xid.hpp"

namespace {

namespace syn = faultmark::syn;

// Expected answers for one code point. `_` is listed as not a start, so the table holds the plain
// property and `ident_length` has to admit a leading `_` itself, as its `_0}` case shows.
struct XidCase {
  char32_t c;
  bool start;
  bool cont;
};

TEST(Xid, Properties) {
  const XidCase cases[] = {
      {U'a', true, true},
      {U'Z', true, true},
      {U'0', false, true},
      {U'_', false, true},
      {U'-', false, false},
      {U' ', false, false},
      {0x00AA, true, true},
      {0x00B7, false, true},
      {0x00E9, true, true},
      {0x0300, false, true},
      {0x00D7, false, false},
      {0x00DF, true, true},
      {0x05D0, true, true},
      {0x0660, false, true},
      {0x200D, false, true},
      {0x2118, true, true},
      {0x309B, false, false},
      {0x3005, true, true},
      {0x65E5, true, true},
      {0x1F600, false, false},
      // Zero width joiner continues since Unicode 15.1; U+A7CE is new in 17, which the compiler follows.
      {0xA7CE, true, true},
      {0x10FFFF, false, false},
      {0xFF10, false, true},
      {0xFE33, false, true},
  };
  for (const XidCase& c : cases) {
    // The trace names the code point, in decimal, since a failed comparison of two bools would not
    // show it.
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(c.c)));
    EXPECT_EQ(syn::is_xid_start(c.c), c.start);
    EXPECT_EQ(syn::is_xid_continue(c.c), c.cont);
  }
}

TEST(Xid, WholeTableMatchesTheDatabase) {
  // The sizes of XID_Start and XID_Continue in Unicode 17.0.0, and XID_Start within XID_Continue.
  unsigned start = 0;
  unsigned cont = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const bool s = syn::is_xid_start(c);
    const bool k = syn::is_xid_continue(c);
    start += s ? 1 : 0;
    cont += k ? 1 : 0;
    // Not fatal, so one run lists every offending code point.
    if (s && !k) ADD_FAILURE() << "start but not continue: " << static_cast<unsigned>(c);
  }
  // Both totals belong to one Unicode version and change together when the table is regenerated
  // for another.
  EXPECT_EQ(start, 145893u);
  EXPECT_EQ(cont, 149221u);
}

TEST(Xid, DecodesUtf8AndRefusesWhatIsNot) {
  EXPECT_EQ(syn::decode_utf8("a", 0).value, U'a');
  // Two bytes give 0x03 << 6 | 0x29 = 0xE9.
  EXPECT_EQ(syn::decode_utf8("\xc3\xa9", 0).value, static_cast<char32_t>(0xE9));
  EXPECT_EQ(syn::decode_utf8("\xc3\xa9", 0).length, 2u);
  EXPECT_EQ(syn::decode_utf8("\xf0\x9f\x98\x80", 0).value, static_cast<char32_t>(0x1F600));
  // Length 0 means refusal. In order: no input, a byte that never occurs, a cut-off sequence, an
  // overlong NUL, the surrogate U+D800, 0x110000 (past the last code point) and a stray
  // continuation byte.
  for (const char* bad : {"", "\xff", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
    EXPECT_EQ(syn::decode_utf8(bad, 0).length, 0u) << bad;
  }
  EXPECT_EQ(syn::decode_utf8("ab", 2).length, 0u);
}

TEST(Xid, IdentifierLength) {
  struct Case {
    const char* text;
    // Counted in bytes, not characters: `caf` plus a two-byte letter is 5.
    std::size_t length;
  };
  const Case cases[] = {
      {"caf\xc3\xa9=", 5},
      {"_0}", 2},
      {"x\xc2\xb7y:?", 4},
      {"e\xcc\x81", 3},
      {"0x", 0},
      {"\xc2\xb7x", 0},
      {"", 0},
      {"\xe6\x97\xa5\xe6\x9c\xac", 6},
      {"a\xf0\x9f\x98\x80", 1},
      {"ab\xff", 2},
      {"r#x", 1},
      {"\xc3", 0},
  };
  // The scan stops without error at the first character that cannot continue, malformed bytes
  // included, so `ab\xff` gives 2 and `r#x` gives 1.
  for (const Case& c : cases) EXPECT_EQ(syn::ident_length(c.text), c.length) << c.text;
}

}  // namespace
