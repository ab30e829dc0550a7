// Literals: the kind read from source text, string values with every escape decoded, and
// integer values in every base with separators, suffixes and 64-bit overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/fixture.hpp"
#include "syntax/lit.hpp"

namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

namespace {

// The one literal token of `source`.
struct Literal {
  // Keeps the lexed tokens alive for as long as the Literal exists. token() returns a reference
  // into them, so a test must hold the Literal in a named local while it uses the token.
  Fixture fixture;
  explicit Literal(const std::string& source) : fixture(lex_fixture(source)) {}
  // Reads index 0 without a size check, so the source must lex to at least one token.
  const tok::Token& token() const { return fixture.tokens.tokens[0]; }
};

// Turns a kind into the word used in the tables, so a mismatch prints as a name. The final "?"
// covers a value outside the listed enumerators and equals no table entry.
const char* kind_name(syn::LitKind kind) {
  switch (kind) {
    case syn::LitKind::Str: return "Str";
    case syn::LitKind::ByteStr: return "ByteStr";
    case syn::LitKind::CStr: return "CStr";
    case syn::LitKind::Byte: return "Byte";
    case syn::LitKind::Char: return "Char";
    case syn::LitKind::Int: return "Int";
    case syn::LitKind::Float: return "Float";
    case syn::LitKind::Unknown: return "Unknown";
  }
  return "?";
}

// The rows that are easy to confuse sit together: in 0xE5 the E is a hex digit, so it is an Int,
// while 1e5 has an exponent and is a Float. 1f32 has neither point nor exponent and is a Float by
// its suffix alone.
TEST(Lit, KindFromSourceText) {
  const char* cases[][2] = {
      {R"("a")", "Str"},      {R"(r"a")", "Str"},      {R"(r#"a"#)", "Str"},      {R"("a"suffix)", "Str"},
      {R"(b"a")", "ByteStr"}, {R"(br"a")", "ByteStr"}, {R"(br#"a"#)", "ByteStr"}, {R"(c"a")", "CStr"},
      {R"(cr#"a"#)", "CStr"}, {"b'a'", "Byte"},        {"'a'", "Char"},           {"'\\n'", "Char"},
      {"1", "Int"},           {"1_000u32", "Int"},     {"0x1F", "Int"},           {"0xE5", "Int"},
      {"0o17", "Int"},        {"0b1010_i8", "Int"},    {"1.0", "Float"},          {"1e5", "Float"},
      {"1E-5", "Float"},      {"1f32", "Float"},       {"2.5f64", "Float"},       {"1_0.0", "Float"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Literal lit(c[0]);
    // An ASSERT leaves the whole test, so the rows after a failing one do not run; the scoped
    // trace names the row that stopped it.
    ASSERT_TRUE(lit.token().is_literal());
    EXPECT_STREQ(kind_name(syn::lit_kind(lit.token())), c[1]);
  }
}

// The made string is pushed as a bare x without quotes, and parse_str must still return x. An
// identifier is no error for lit_kind, which answers Unknown.
TEST(Lit, KindOfMadeLiteralsAndOtherTokens) {
  tok::TokenStream s;
  s.push_string("x", tok::call_site);
  s.push_integer(7, tok::call_site);
  s.push_ident("x", tok::call_site);
  EXPECT_EQ(syn::lit_kind(s.tokens[0]), syn::LitKind::Str);
  EXPECT_EQ(syn::lit_kind(s.tokens[1]), syn::LitKind::Int);
  EXPECT_EQ(syn::lit_kind(s.tokens[2]), syn::LitKind::Unknown);
  syn::Result<syn::StrLit> made = syn::parse_str(s.tokens[0]);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->value, "x");
}

TEST(Lit, StringValues) {
  // The expected value is a std::string because some rows contain a NUL, which would cut a C
  // string short.
  struct Case {
    const char* source;
    std::string value;
    const char* suffix;
  };
  // Rows with a NUL give their length: the escape row has 7 bytes, and the boundary row has
  // 1+1+2+2+3+3+4+4 = 20. A backslash before a newline drops the newline and all whitespace after
  // it, blank lines included, while a bare newline stays. In the r## row, "# has one hash too few
  // to close the string.
  const Case cases[] = {
      {R"("plain")", "plain", ""},
      {R"("")", "", ""},
      {R"("\n\r\t\\\0\'\"")", std::string("\n\r\t\\\0'\"", 7), ""},
      {R"("\x41\x7F")", "A\x7F", ""},
      {R"("\u{41}\u{e9}\u{20AC}\u{1F600}")", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
      {R"("\u{1_F6_00}")", "\xF0\x9F\x98\x80", ""},
      // The last and first code point of each encoded length.
      {R"("\u{0}\u{7F}\u{80}\u{7FF}\u{800}\u{FFFF}\u{10000}\u{10FFFF}")",
       std::string("\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", 20), ""},
      {"\"a\\\n    b\"", "ab", ""},
      {"\"a\\\n\n  \t b\"", "ab", ""},
      {"\"line\nbreak\"", "line\nbreak", ""},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9", ""},
      {R"("{x}"suffix)", "{x}", "suffix"},
      {R"(r"raw \n")", "raw \\n", ""},
      {R"(r#"a "quoted" b"#)", "a \"quoted\" b", ""},
      {R"(r##"a "# b"##)", "a \"# b", ""},
      {R"(r#"x"#sfx)", "x", "sfx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Literal lit(c.source);
    syn::Result<syn::StrLit> s = syn::parse_str(lit.token());
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // good result.
    ASSERT_TRUE(s.ok()) << s.error().messages[0].text;
    EXPECT_EQ(s->value, c.value);
    EXPECT_EQ(s->suffix, c.suffix);
  }
}

TEST(Lit, StringErrorsAreOnTheLiteral) {
  // Well-formed for the lexer's purposes but not strings this layer decodes.
  const char* cases[][2] = {
      {R"(b"bytes")", "expected string literal"},
      {"'c'", "expected string literal"},
      {"1", "expected string literal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Literal lit(c[0]);
    syn::Result<syn::StrLit> s = syn::parse_str(lit.token());
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().messages[0].text, c[1]);
    // The error must start at the literal's own span, so the message points at the refused token.
    EXPECT_EQ(s.error().messages[0].start, lit.token().span);
  }
}

// Several rows sit just past a limit: \x80 follows the highest accepted \x7F, 110000 follows the
// last code point 10FFFF, and 1234567 has seven digits where six are the most. D800 is a
// surrogate, so it has valid digits but is no character.
TEST(Lit, MalformedEscapesAreRefused) {
  // Hand-made tokens: the compiler never hands these over, but a wrong value must not come out.
  const char* cases[][2] = {
      {R"("\q")", "unknown character escape in string literal"},
      {R"("\x80")", "out of range hex escape in string literal"},
      {R"("\x4")", "invalid hex escape in string literal"},
      {R"("\u{}")", "invalid unicode escape in string literal"},
      {R"("\u{1234567}")", "invalid unicode escape in string literal"},
      {R"("\u{D800}")", "invalid unicode character escape in string literal"},
      {R"("\u{110000}")", "invalid unicode character escape in string literal"},
      {R"("\u41")", "invalid unicode escape in string literal"},
      {R"("abc)", "unterminated string literal"},
      {R"(r#"abc")", "unterminated raw string literal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    tok::Token t;
    t.kind = tok::Kind::Literal;
    // Input origin goes with text spelled as in source, with its quotes and escapes, unlike the
    // bare text given to push_string.
    t.set_origin(tok::LitOrigin::Input);
    // An arbitrary number that the last check expects back, which shows that the error takes its
    // position from the token.
    t.span = 9;
    t.text = c[0];
    syn::Result<syn::StrLit> s = syn::parse_str(t);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().messages[0].text, c[1]);
    EXPECT_EQ(s.error().messages[0].start, 9u);
  }
}

TEST(Lit, IntegerValues) {
  struct Case {
    const char* text;
    std::uint64_t value;
    bool overflow;
    const char* suffix;
  };
  // Overflow is not a failure: the value stops at UINT64_MAX and the flag is set.
  // 18446744073709551615 is exactly 2^64-1 and fits, while one more gives the same value with
  // overflow true, so only the flag tells them apart. An underscore before a suffix belongs to
  // neither: 1_000_u32 gives 1000 and u32.
  const Case cases[] = {
      {"0", 0, false, ""},
      {"7", 7, false, ""},
      {"1_000", 1000, false, ""},
      {"1_000_u32", 1000, false, "u32"},
      {"42usize", 42, false, "usize"},
      {"0x1F", 31, false, ""},
      {"0xff_u8", 255, false, "u8"},
      {"0x_A", 10, false, ""},
      {"0xE5", 0xE5, false, ""},
      {"0o17", 15, false, ""},
      {"0b1010_i8", 10, false, "i8"},
      {"18446744073709551615", UINT64_MAX, false, ""},
      {"0xFFFFFFFFFFFFFFFF", UINT64_MAX, false, ""},
      {"18446744073709551616", UINT64_MAX, true, ""},
      {"0x1_0000_0000_0000_0000u128", UINT64_MAX, true, "u128"},
      {"4294967296", 4294967296ull, false, ""},
      // A suffix is any identifier, by the compiler's rules.
      {"7\xc3\xa9t\xc3\xa9", 7, false, "\xc3\xa9t\xc3\xa9"},
      {"7x\xc2\xb7y", 7, false, "x\xc2\xb7y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    syn::Result<syn::IntLit> lit = syn::parse_int(c.text);
    ASSERT_TRUE(lit.ok()) << lit.error().messages[0].text;
    EXPECT_EQ(lit->value, c.value);
    EXPECT_EQ(lit->overflow, c.overflow);
    EXPECT_EQ(lit->suffix, c.suffix);
  }
}

// A digit outside the base is refused and not taken as the start of a suffix, so 0b102 is not 0b10
// followed by 2. The middle dot may continue a suffix, as in the 7x row above, but may not begin
// one. A minus sign is not part of the literal.
TEST(Lit, NotIntegers) {
  for (const char* text : {"", "_1", "0x", "0b", "0b102", "0o8", "1.0", "1e5", "1E5", "1f32", "-1", "x", "1.", "\"1\"",
                           "1-", "1\xc2\xb7", "1\xf0\x9f\x98\x80"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(syn::parse_int(text).ok());
  }
}

}  // namespace
