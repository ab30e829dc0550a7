// Lexer: the compiler's token rules on source text, spans with lines and columns, and errors at
// the offending character.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <string>

#include "lexer/lexer.hpp"
#include "support/fixture.hpp"

namespace {

using faultmark::lex::SpanTable;

// Runs the lexer on short source texts and compares the tokens, spans or error it gives with
// values written by hand. Tables of cases drive much of it: expect_tokens lexes a source with a
// new SpanTable and compares the compact text of the result, while the span and error tests format
// positions through the table that the same lex call filled. A span is only an index, so it has
// meaning only together with that table. The last tests cover very deep nesting and the fixture
// helper that turns a lex error into a test failure.
struct Case {
  const char* source;
  const char* tokens;  // in the `compact` form of the fixture support
};

// A source that fails to lex ends this helper and leaves the later cases of its table unrun,
// whereas a wrong token list is reported and the loop goes on.
void expect_tokens(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SpanTable spans;
    auto lexed = faultmark::lex::lex(c->source, spans);
    // The streamed part is evaluated only when the assertion fails, so error() is read only if
    // there is an error.
    ASSERT_TRUE(lexed.ok()) << c->source << ": " << lexed.error().messages[0].text;
    EXPECT_EQ(compact(*lexed), c->tokens) << "source: " << c->source;
  }
}

// Takes the number of cases from the array type, so a table needs no count and no end marker.
template <std::size_t N>
void expect_tokens(const Case (&cases)[N]) {
  expect_tokens(cases, cases + N);
}

TEST(Lexer, IntegerLiterals) {
  // In the expected text `p:` is punctuation standing alone and `pj:` is punctuation joined to the
  // next. A dot belongs to the number only if neither a second dot nor an identifier follows:
  // `1..2` gives 1, two dots and 2, and `1._x` gives 1, a dot and _x. In `3em` the e has no digit
  // after it, so `em` is a suffix.
  const Case cases[] = {
      {"0 42 1_000usize", "lit:0 lit:42 lit:1_000usize"},
      {"0x1F_u8 0xff 0o7 0b1 0b1010_i64", "lit:0x1F_u8 lit:0xff lit:0o7 lit:0b1 lit:0b1010_i64"},
      {"1u8 7i128 3em", "lit:1u8 lit:7i128 lit:3em"},
      {"1..2", "lit:1 pj:. p:. lit:2"},
      {"1..=2", "lit:1 pj:. pj:. p:= lit:2"},
      {"1.foo()", "lit:1 p:. id:foo ( )"},
      {"1._x", "lit:1 p:. id:_x"},
      {"0x1.max", "lit:0x1 p:. id:max"},
  };
  expect_tokens(cases);
}

TEST(Lexer, FloatLiterals) {
  // A number takes at most one dot, so `1.0.0` becomes 1.0, a dot and 0. A dot at the end or
  // before a space still makes a float, as in `2. + 1`.
  const Case cases[] = {
      {"1.0 0.1 1e5 1E5 1e+5 1e-5", "lit:1.0 lit:0.1 lit:1e5 lit:1E5 lit:1e+5 lit:1e-5"},
      {"1.5E-3f32 2.5f64 1e5_f32 1_0.0_1", "lit:1.5E-3f32 lit:2.5f64 lit:1e5_f32 lit:1_0.0_1"},
      {"2.", "lit:2."},
      {"2. + 1", "lit:2. p:+ lit:1"},
      {"2.e5", "lit:2 p:. id:e5"},    // a method or field, not an exponent
      {"x.0.1", "id:x p:. lit:0.1"},  // as the compiler: the parser splits the float
      {"x.0", "id:x p:. lit:0"},
      {"1.0.0", "lit:1.0 p:. lit:0"},
  };
  expect_tokens(cases);
}

TEST(Lexer, StringAndCharLiterals) {
  // A suffix written directly after a literal is part of the same token. A raw string ends only at
  // a quote followed by as many hashes as it opened with, so the single hash in `r##"a"#"##` is
  // content.
  const Case cases[] = {
      {R"("" "x" "a\"b" "a\\")", R"(lit:"" lit:"x" lit:"a\"b" lit:"a\\")"},
      {"\"x\"suffix 'c'sfx", "lit:\"x\"suffix lit:'c'sfx"},
      {"\"line\\\n   continued\"", "lit:\"line\\\n   continued\""},
      {"\"multi\nline\"", "lit:\"multi\nline\""},
      {R"(r"a\b" r#"a"b"# r##"a"#"##)", R"(lit:r"a\b" lit:r#"a"b"# lit:r##"a"#"##)"},
      {R"(b"x\n" br"x" br#"x"y"#)", R"(lit:b"x\n" lit:br"x" lit:br#"x"y"#)"},
      {R"(c"x" cr"x" cr#"x"#)", R"(lit:c"x" lit:cr"x" lit:cr#"x"#)"},
      {R"(b'x' b'\'' b'\x7f')", R"(lit:b'x' lit:b'\'' lit:b'\x7f')"},
      {R"('a' '\n' '\'' '"' '\u{1F600}' '\\')", R"(lit:'a' lit:'\n' lit:'\'' lit:'"' lit:'\u{1F600}' lit:'\\')"},
      {"'\xc3\xa9' '\xf0\x9f\x98\x80'", "lit:'\xc3\xa9' lit:'\xf0\x9f\x98\x80'"},
      {R"(r#"a"#suf)", R"(lit:r#"a"#suf)"},
  };
  expect_tokens(cases);
}

TEST(Lexer, LifetimesAreAJointQuoteAndAnIdentifier) {
  // The closing quote decides: `'a'` is a character, while `'a` without one is a quote and a name.
  // In `f('a', 'b)` both occur, and the second quote must not search ahead for a partner.
  const Case cases[] = {
      {"'a", "pj:' id:a"},
      {"'static", "pj:' id:static"},
      {"'_", "pj:' id:_"},
      {"'outer: loop", "pj:' id:outer p:: id:loop"},
      {"&'a T", "p:& pj:' id:a id:T"},  // a lifetime is not punctuation: `&` stays Alone
      {"<'a,'b>", "p:< pj:' id:a p:, pj:' id:b p:>"},
      {"f('a', 'b)", "id:f ( lit:'a' p:, pj:' id:b )"},
      {"'a'", "lit:'a'"},
      {"'r#a", "pj:' id:r#a"},
      {"x='a'", "id:x p:= lit:'a'"},
  };
  expect_tokens(cases);
}

TEST(Lexer, IdentifiersRawAndPrefixed) {
  // A prefix counts only when it touches what follows: `r#x` would be one identifier, but `r #x`
  // is three tokens. `r##x` and `br#x` also fall apart into a plain name and hashes, since neither
  // starts a raw string or a raw identifier.
  const Case cases[] = {
      {"foo _ _x x1 Self", "id:foo id:_ id:_x id:x1 id:Self"},
      {"r#type r#match r#foo", "id:r#type id:r#match id:r#foo"},
      {"r b c br cr rb bread crate rust", "id:r id:b id:c id:br id:cr id:rb id:bread id:crate id:rust"},
      {"r #x", "id:r p:# id:x"},
      {"r##x", "id:r pj:# p:# id:x"},
      {"br#x", "id:br p:# id:x"},
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "id:caf\xc3\xa9 id:\xe6\x97\xa5\xe6\x9c\xac"},
      // Identifier characters are the compiler's (XID): the middle dot and combining marks continue one.
      {"x\xc2\xb7y e\xcc\x81 r#\xc3\xbc '\xc3\xa9t\xc3\xa9",
       "id:x\xc2\xb7y id:e\xcc\x81 id:r#\xc3\xbc pj:' id:\xc3\xa9t\xc3\xa9"},
      {"1\xc3\xa9 1.\xc3\xa9", "lit:1\xc3\xa9 lit:1 p:. id:\xc3\xa9"},
      {"$x #y @z", "p:$ id:x p:# id:y p:@ id:z"},
  };
  expect_tokens(cases);
}

TEST(Lexer, PunctuationIsJointBeforeAdjacentPunctuation) {
  // Each mark is one token, joint if another mark follows at once, so the last of a run is alone:
  // `<<=` before `>>=` stays joint throughout. A comment between two marks separates them like a
  // space, and a bracket after a mark does not make it joint.
  const Case cases[] = {
      {"a::b", "id:a pj:: p:: id:b"},
      {"=> -> ..= ...", "pj:= p:> pj:- p:> pj:. pj:. p:= pj:. pj:. p:."},
      {"a: b", "id:a p:: id:b"},
      {"+ =", "p:+ p:="},
      {"&&x||y", "pj:& p:& id:x pj:| p:| id:y"},
      {"<<=>>=", "pj:< pj:< pj:= pj:> pj:> p:="},
      {"+// c\n=", "p:+ p:="},
      {"+/* c */=", "p:+ p:="},
      {"#![x]", "pj:# p:! [ id:x ]"},
      {"a/b", "id:a p:/ id:b"},
      {"x?;", "id:x pj:? p:;"},
      {"(a [b] {c})", "( id:a [ id:b ] { id:c } )"},
      {"::<>", "pj:: pj:: pj:< p:>"},
  };
  expect_tokens(cases);
}

TEST(Lexer, CommentsAndDocComments) {
  const Case cases[] = {
      {"a // x\nb", "id:a id:b"},
      {"a /* x /* y */ z */ b", "id:a id:b"},
      {"a/**/b", "id:a id:b"},
      {"a /***/ b /*** x */ c", "id:a id:b id:c"},
      {"//// not doc\nx", "id:x"},
      {"/// outer\nx", "p:# [ id:doc p:= lit:\" outer\" ] id:x"},
      {"//! inner", "p:# p:! [ id:doc p:= lit:\" inner\" ]"},
      {"/** block */", "p:# [ id:doc p:= lit:\" block \" ]"},
      {"/*! inner block */", "p:# p:! [ id:doc p:= lit:\" inner block \" ]"},
      {"/** a /* nested */ b */", "p:# [ id:doc p:= lit:\" a /* nested */ b \" ]"},
      {"///", "p:# [ id:doc p:= lit:\"\" ]"},
      {"/// say \"hi\" \\o/\t!", "p:# [ id:doc p:= lit:\" say \\\"hi\\\" \\\\o/\\t!\" ]"},
      {"/// crlf\r\nx", "p:# [ id:doc p:= lit:\" crlf\" ] id:x"},
      {"/** a\r\n b */", "p:# [ id:doc p:= lit:\" a\\n b \" ]"},
      {"/**\n * two\n */", "p:# [ id:doc p:= lit:\"\\n * two\\n \" ]"},
  };
  expect_tokens(cases);
}

TEST(Lexer, WhitespaceOfEveryKindSeparatesTokens) {
  // Some sources are split into adjacent strings because a hex escape takes in every hex digit
  // that follows: a `b` directly after `\xa8` would become part of the escape.
  const Case cases[] = {
      {" \t\r\n\v\fa\r\nb", "id:a id:b"},
      {"a\xe2\x80\xa8"
       "b\xc2\x85"
       "c",
       "id:a id:b id:c"},  // U+2028, U+0085
      {"", ""},
      {"  \n ", ""},
      {"\xEF\xBB\xBF"
       "a",
       "id:a"},  // a byte order mark
  };
  expect_tokens(cases);
}

TEST(Lexer, DumpShowsEveryTokenWithItsSpan) {
  SpanTable spans;
  auto lexed = faultmark::lex::lex(
      "fn f(x: &'a u8) {\n"
      "    \"x\" r#type\n"
      "}",
      spans);
  ASSERT_TRUE(lexed.ok());
  // An opening token carries the span of its whole group, so `(` shows 1:5-1:16, while a closing
  // token shows only itself.
  EXPECT_EQ(faultmark::lex::dump(lexed->range(), spans),
            "ident fn 1:1-1:3\n"
            "ident f 1:4-1:5\n"
            "open ( 1:5-1:16\n"
            "ident x 1:6-1:7\n"
            "punct : alone 1:7-1:8\n"
            "punct & alone 1:9-1:10\n"
            "punct ' joint 1:10-1:11\n"
            "ident a 1:11-1:12\n"
            "ident u8 1:13-1:15\n"
            "close ) 1:15-1:16\n"
            "open { 1:17-3:2\n"
            "literal \"x\" 2:5-2:8\n"
            "ident r#type 2:9-2:15\n"
            "close } 3:1-3:2\n");
  // Token 2 is the opening parenthesis. Its two delimiters can still be located separately,
  // although its main span covers the group.
  const auto& open = lexed->tokens[2];
  EXPECT_EQ(spans.format(open.span_open), "1:5-1:6");
  EXPECT_EQ(spans.format(open.span_close()), "1:15-1:16");
  // A run of tokens: from the start of the first to the end of the last.
  EXPECT_EQ(spans.format(lexed->tokens[0].span, lexed->tokens[8].span), "1:1-1:15");
  EXPECT_EQ(spans.format(open.span_open, lexed->tokens[11].span), "1:5-2:8");
  EXPECT_EQ(spans.format(faultmark::tok::call_site, faultmark::tok::call_site), "call_site");
  // An index outside the table is named in the result instead of being looked up, whether it is
  // the start or the end of the run.
  EXPECT_EQ(spans.format(lexed->tokens[0].span, 999), "unknown span 999");
  EXPECT_EQ(spans.format(998, lexed->tokens[0].span), "unknown span 998");
  // A generated token shown at a span but resolved elsewhere says where it resolves.
  const faultmark::tok::Span first = lexed->tokens[0].span;
  EXPECT_EQ(spans.format(faultmark::tok::resolved_at_call_site(first)), "1:1-1:3/call_site");
  EXPECT_EQ(spans.format(faultmark::tok::resolved_at_mixed_site(first)), "1:1-1:3/mixed_site");
  EXPECT_EQ(spans.format(faultmark::tok::mixed_site), "mixed_site");
}

TEST(Lexer, SpansCountLinesAndCharacters) {
  struct SpanCase {
    const char* source;
    // Zero-based position in the token stream. A doc comment of the outer form takes places 0 to
    // 5, so the `x` after it is token 6.
    std::size_t token;
    // Lines and columns start at 1 and the end is exclusive. A tab counts as one column and a
    // leading byte order mark as none.
    const char* span;
  };
  const SpanCase cases[] = {
      {"\"a\nbc\" d", 0, "1:1-2:4"},  // a multi-line literal
      {"\"a\nbc\" d", 1, "2:5-2:6"},
      {"caf\xc3\xa9 x", 1, "1:6-1:7"},  // columns count characters, not bytes
      {"'\xf0\x9f\x98\x80' x", 0, "1:1-1:4"},
      {"/* \xc3\xa9\n */ x", 0, "2:5-2:6"},
      {"a\r\nb", 1, "2:1-2:2"},
      {"/// doc\nx", 0, "1:1-1:8"},  // every token of a doc comment has its span
      {"/// doc\nx", 4, "1:1-1:8"},
      {"/// doc\nx", 6, "2:1-2:2"},
      {"/** a\nb */", 2, "1:1-2:5"},
      {"\tx", 0, "1:2-1:3"},
      {"\xEF\xBB\xBF"
       "ab",
       0, "1:1-1:3"},
      {"'a", 0, "1:1-1:2"},
      {"'a", 1, "1:2-1:3"},
      {"r#type", 0, "1:1-1:7"},
      {"x\n\n  ( )", 1, "3:3-3:6"},
  };
  for (const SpanCase& c : cases) {
    SpanTable spans;
    auto lexed = faultmark::lex::lex(c.source, spans);
    ASSERT_TRUE(lexed.ok()) << c.source;
    // Guards the index below, so a source that gives too few tokens fails the test instead of
    // reading past the end.
    ASSERT_LT(c.token, lexed->size()) << c.source;
    EXPECT_EQ(spans.format(lexed->tokens[c.token].span), c.span) << c.source << " token " << c.token;
  }
}

TEST(Lexer, ErrorsPointAtTheOffendingCharacter) {
  struct ErrorCase {
    // A std::string and not a pointer, because the last case contains a NUL at which a C string
    // would end.
    std::string source;
    const char* message;
    const char* span;
  };
  // Unterminated literals and comments are reported at their first character, prefix included, and
  // not at the end of the source. A mismatched closer is reported at the closer, an unclosed group
  // at the innermost opener still open: in `{ ( [ ] ` that is the parenthesis at column 3. The raw
  // identifier errors are the ones here that cover a whole word.
  const ErrorCase cases[] = {
      {"x \"abc", "unterminated string literal", "1:3-1:4"},
      {"b\"abc", "unterminated byte string literal", "1:1-1:2"},
      {"c\"abc\\\"", "unterminated C string literal", "1:1-1:2"},
      {"a\n  r#\"abc\"", "unterminated raw string", "2:3-2:4"},
      {"br##\"abc\"#", "unterminated raw string", "1:1-1:2"},
      {"a /* b", "unterminated block comment", "1:3-1:4"},
      {"/* /* */", "unterminated block comment", "1:1-1:2"},
      {"/** doc", "unterminated block comment", "1:1-1:2"},
      {"(a]", "mismatched closing delimiter: `]`", "1:3-1:4"},
      {"{\n(\n}", "mismatched closing delimiter: `}`", "3:1-3:2"},
      {"a)", "unexpected closing delimiter: `)`", "1:2-1:3"},
      {"{ ( [ ] ", "unclosed delimiter `(`", "1:3-1:4"},
      {"''", "empty character literal", "1:1-1:2"},
      {"x '\\n", "unterminated character literal", "1:3-1:4"},
      {"'\n'", "unterminated character literal", "1:1-1:2"},
      {"' ", "unterminated character literal", "1:1-1:2"},
      {"'", "unterminated character literal", "1:1-1:2"},
      {"b'x", "unterminated byte literal", "1:1-1:2"},
      {"'1", "lifetimes cannot start with a number", "1:1-1:2"},
      {"a ` b", "unknown start of token: `", "1:3-1:4"},
      {"\\", "unknown start of token: \\", "1:1-1:2"},
      {"a\x01", "unknown start of token: \\u{1}", "1:2-1:3"},
      // Not an identifier character: a symbol, a continue-only character, shown whole.
      {"a \xf0\x9f\x98\x80", "unknown start of token: \xf0\x9f\x98\x80", "1:3-1:4"},
      {"\xc2\xb7x", "unknown start of token: \xc2\xb7", "1:1-1:2"},
      {"0x", "no valid digits found for number", "1:1-1:2"},
      {"0b_", "no valid digits found for number", "1:1-1:2"},
      {"1e+", "expected at least one digit in exponent", "1:1-1:2"},
      {"r#_", "`_` cannot be a raw identifier", "1:1-1:4"},
      {"r#self", "`self` cannot be a raw identifier", "1:1-1:7"},
      {"ab\n\xff", "source is not valid UTF-8", "2:1-2:2"},
      {"\xc3\xa9\xc0\x80", "source is not valid UTF-8", "1:2-1:3"},  // overlong
      {"\xed\xa0\x80", "source is not valid UTF-8", "1:1-1:2"},      // a surrogate
      {"\"\xc3\"", "source is not valid UTF-8", "1:2-1:3"},          // cut short
      {std::string("a\0b", 3), "unknown start of token: \\u{0}", "1:2-1:3"},
  };
  for (const ErrorCase& c : cases) {
    SpanTable spans;
    auto lexed = faultmark::lex::lex(c.source, spans);
    ASSERT_FALSE(lexed.ok()) << c.source;
    // Lexing stops at the first error: `{ ( [ ] ` leaves two groups open but gives one message.
    ASSERT_EQ(lexed.error().messages.size(), 1u) << c.source;
    const auto& m = lexed.error().messages[0];
    EXPECT_EQ(m.text, c.message) << c.source;
    EXPECT_EQ(spans.format(m.start), c.span) << c.source;
    // Start and end are the same index, so the error refers to one table entry and not to a run of
    // tokens.
    EXPECT_EQ(m.start, m.end) << c.source;
  }
}

TEST(Lexer, DeepNestingSurvives) {
  // Deep enough that a lexer or dump calling itself once per level could exhaust the stack.
  constexpr std::size_t depth = 100000;
  const std::string source = std::string(depth, '(') + "x" + std::string(depth, ')');
  SpanTable spans;
  auto lexed = faultmark::lex::lex(source, spans);
  ASSERT_TRUE(lexed.ok());
  ASSERT_EQ(lexed->size(), 2 * depth + 1);
  // The link of an opening token is the index of its closing one. With 100000 openers and the `x`
  // in front of the closers, the last closer is token 200000.
  EXPECT_EQ(lexed->tokens[0].link, 2 * depth);
  EXPECT_EQ(spans.format(lexed->tokens[0].span), "1:1-1:200002");
  // The innermost group opens at column 100000, holds `x` at 100001 and closes at 100002, so its
  // exclusive end is 100003.
  EXPECT_EQ(spans.format(lexed->tokens[depth - 1].span), "1:100000-1:100003");
  EXPECT_EQ(faultmark::lex::dump(lexed->range(), spans).size() > 0, true);

  SpanTable unclosed_spans;
  auto unclosed = faultmark::lex::lex(std::string(depth, '['), unclosed_spans);
  ASSERT_FALSE(unclosed.ok());
  // All groups are open at the end, and the one reported is the last opened, at column 100000.
  EXPECT_EQ(unclosed_spans.format(unclosed.error().messages[0].start), "1:100000-1:100001");

  SpanTable comment_spans;
  std::string comments;
  // The `x` appears as a token only if each of the 100000 closers takes the comment depth down by
  // one, reaching zero exactly before it.
  for (std::size_t i = 0; i < depth; ++i) comments += "/*";
  for (std::size_t i = 0; i < depth; ++i) comments += "*/";
  auto nested = faultmark::lex::lex(comments + "x", comment_spans);
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(compact(*nested), "id:x");
}

TEST(Lexer, FixtureFailsTheTestOnALexError) {
  // The fixture helper is what every other area's tests start from; a broken fixture must
  // not go unnoticed as an empty token stream.
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // The helper both records a failure and throws. The reporter captures what is recorded in this
    // block, including a failure of this very expectation, which would then show in the count
    // below.
    EXPECT_THROW(lex_fixture("x \"open"), std::runtime_error);
  }
  // Checked after the block, when the reporter is gone, so that failures from here on count
  // against this test again.
  ASSERT_EQ(results.size(), 1);
  EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("unterminated string literal at 1:3-1:4"),
            std::string::npos);
  Fixture f = lex_fixture("a\n b");
  EXPECT_EQ(f.span(f.tokens.tokens[1].span), "2:2-2:3");
  EXPECT_EQ(f.span(faultmark::tok::call_site), "call_site");
  EXPECT_EQ(f.span(999), "unknown span 999");
  EXPECT_EQ(f.text(), "a b");
}

}  // namespace
