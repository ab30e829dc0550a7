// Token layer: builders, links, copying, printing and literal forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "support/fixture.hpp"
#include "tokens/token.hpp"

namespace {

using faultmark::tok::Delimiter;
using faultmark::tok::LitOrigin;
using faultmark::tok::Range;
using faultmark::tok::Spacing;
using faultmark::tok::to_text;
using faultmark::tok::Token;
using faultmark::tok::TokenStream;

// compact() writes one word per token: `pj:` marks punctuation joined to the next character and
// `p:` punctuation that stands alone. An operator is split into one token per character, all joint
// but the last, so `..=` becomes `pj:. pj:. p:=`. A lifetime is a joint quote followed by an
// identifier.
TEST(TokenStream, BuildersMakeTheTokensTheCompilerWould) {
  TokenStream s;
  s.push_ident("foo", 1);
  s.push_ident("type", 2, true);
  s.push_op("::", 3);
  s.push_op("..=", 4);
  s.push_lifetime("a", 5);
  s.push_lifetime("'static", 6);  // the quote may be passed along
  s.push_punct('#', Spacing::Joint, 7);
  s.push_string("a\"b", 8);
  s.push_integer(0, 9);
  s.push_integer(UINT64_MAX, 10);
  EXPECT_EQ(compact(s),
            "id:foo id:r#type pj:: p:: pj:. pj:. p:= pj:' id:a pj:' id:static pj:# "
            "lit:\"a\\\"b\" lit:0 lit:18446744073709551615");
  // `::` fills tokens 2 and 3, and both carry the span passed for the operator. Token 8 is the
  // identifier of the first lifetime, which likewise shares the span given to its quote.
  EXPECT_EQ(s.tokens[2].span, 3u);
  EXPECT_EQ(s.tokens[3].span, 3u);
  EXPECT_EQ(s.tokens[8].span, 5u);
  EXPECT_EQ(s.tokens[12].origin(), LitOrigin::String);
  EXPECT_EQ(s.tokens[12].text, "a\"b");  // unescaped value
  EXPECT_EQ(s.tokens[13].origin(), LitOrigin::Integer);
  EXPECT_TRUE(s.tokens[0].is_ident("foo"));
  EXPECT_FALSE(s.tokens[1].is_ident("type"));  // raw identifiers are not the keyword
  EXPECT_TRUE(s.tokens[1].is_raw());
}

// A span says where a token is shown and, in its two high bits, whether its name resolves at the
// call site or the mixed site instead.
TEST(Span, ResolutionBitsLeaveTheLocation) {
  using namespace faultmark::tok;
  EXPECT_EQ(location(resolved_at_call_site(42)), 42u);
  EXPECT_EQ(location(resolved_at_mixed_site(42)), 42u);
  EXPECT_NE(resolved_at_call_site(42), resolved_at_mixed_site(42));
  // A second resolution replaces the first rather than adding to it, so the order in which a span
  // was resolved earlier leaves no trace.
  EXPECT_EQ(resolved_at_call_site(resolved_at_mixed_site(42)), resolved_at_call_site(42));
  EXPECT_EQ(resolved_at_call_site(call_site), call_site);  // the call site already resolves there
  EXPECT_EQ(resolved_at_mixed_site(call_site), mixed_site);
  EXPECT_EQ(location(mixed_site), call_site);
  // A span made of every location bit comes back whole, so masking loses nothing at the top of the
  // range.
  EXPECT_EQ(location(location_mask), location_mask);
}

// A binding is shown where asked and resolves at the call site; a word that is a keyword only in
// later editions is raw there, since the call site reads it in the derive's edition.
TEST(TokenStream, BindingsResolveAtTheCallSite) {
  using faultmark::tok::resolved_at_call_site;
  TokenStream s;
  s.push_binding("path", 5);
  s.push_binding("type", 6, true);
  for (const char* word : {"async", "await", "dyn", "try"}) s.push_binding(word, 7);
  s.push_binding("gen", 8);
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(compact(s), "id:path id:r#type id:r#async id:r#await id:r#dyn id:r#try id:r#gen");
  EXPECT_EQ(s.tokens[0].span, resolved_at_call_site(5));
  EXPECT_EQ(s.tokens[1].span, resolved_at_call_site(6));
  EXPECT_EQ(s.tokens[6].span, resolved_at_call_site(8));
}

TEST(TokenStream, GroupsLinkBothWaysAndCarryTheirSpans) {
  TokenStream s;
  s.push_ident("f", 1);
  // open() returns the index of the opening token, which is what close() takes later. The tokens
  // land as f 0, `(` 1, `[` 2, x 3, `]` 4, the comma 5 and `)` 6. The optional third argument is
  // the span of the opening delimiter alone.
  const std::size_t outer = s.open(Delimiter::Parenthesis, 2, 3);
  const std::size_t inner = s.open(Delimiter::Bracket, 4);
  s.push_ident("x", 5);
  s.close(inner);
  s.push_punct(',', Spacing::Alone, 6);
  s.close(outer, 7);
  expect_links_consistent(s);
  EXPECT_EQ(compact(s), "id:f ( [ id:x ] p:, )");
  EXPECT_EQ(s.tokens[outer].span, 2u);
  EXPECT_EQ(s.tokens[outer].span_open, 3u);
  EXPECT_EQ(s.tokens[outer].span_close(), 7u);
  EXPECT_EQ(s.tokens[inner].span_close(), 4u);  // closing without a span reuses the group's
  // Stepping over a group lands after its closing token: from 1 past 6, which here is the end of
  // the stream. Stepping over a plain token moves by one.
  EXPECT_EQ(faultmark::tok::next_tree(&s.tokens[outer]), s.end());
  EXPECT_EQ(faultmark::tok::next_tree(&s.tokens[0]), &s.tokens[outer]);
}

TEST(TokenStream, ClosingTwiceOrANonGroupIsAnInternalError) {
  TokenStream s;
  const std::size_t g = s.open(Delimiter::Brace, 1);
  s.push_ident("x", 2);
  s.close(g);
  // The three bad indexes differ in kind: a group that already has its closing token, the
  // identifier x at 1, and a position past the three tokens of the stream. Each must throw rather
  // than write a link.
  EXPECT_THROW(s.close(g), faultmark::syn::InternalError);
  EXPECT_THROW(s.close(1), faultmark::syn::InternalError);
  EXPECT_THROW(s.close(99), faultmark::syn::InternalError);
}

TEST(TokenStream, AppendCopiesWholeTreesWithValidLinks) {
  Fixture f = lex_fixture("a (b [c] d) e");
  TokenStream out;
  out.push_ident("start", 0);
  // Only the group, from the middle of the stream.
  const Token* group = f.tokens.begin() + 1;
  // The group runs from index 1 to 7 in the source, and next_tree gives the end of that range.
  // This first copy lands at index 1 again, so links copied without adjustment could still look
  // right. The second append puts the same group at index 9, where they could not if they held
  // absolute positions.
  out.append(Range{group, faultmark::tok::next_tree(group)});
  out.append(f.tokens);
  expect_links_consistent(out);
  EXPECT_EQ(compact(out), "id:start ( id:b [ id:c ] id:d ) id:a ( id:b [ id:c ] id:d ) id:e");
  EXPECT_EQ(f.span(out.tokens[1].span), "1:3-1:12");  // spans are copied, not remade
}

TEST(TokenStream, AppendOfItsOwnTokensSurvivesGrowth) {
  TokenStream s;
  const std::size_t g = s.open(Delimiter::Parenthesis, 1);
  s.push_ident("x", 2);
  s.close(g);
  s.tokens = faultmark::Vec<Token>(s.tokens);  // a copy has no spare room: the append must reallocate
  // Each round doubles the stream, so five rounds take 3 tokens to 96. The range points into the
  // very buffer that append has to grow, so its tokens must still be readable after the
  // reallocation.
  for (int i = 0; i < 5; ++i) s.append(s.range());
  EXPECT_EQ(s.size(), 3u * 32u);
  expect_links_consistent(s);
  EXPECT_EQ(to_text(Range{s.begin(), s.begin() + 6}), "( x ) ( x )");
}

// Texts are views: what the store keeps must stay put while the store grows, whatever the
// text's size, and the innermost scope decides where new tokens keep theirs.
TEST(Arena, KeptTextsNeverMoveAsTheStoreGrows) {
  faultmark::Arena store;
  std::vector<std::pair<std::string, std::string_view>> kept;
  // Tiny and large texts are mixed so that a small one is kept right after a large one and the
  // other way round. The letters depend on the length as well as the position, so texts of
  // different lengths start differently and an overwritten one shows up in the comparison.
  for (std::size_t n : {1u, 7u, 4095u, 4096u, 1u, 20000u, 3u, 100000u, 0u, 12u}) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + (i + n) % 26));
    kept.emplace_back(text, store.keep(text));
  }
  for (int i = 0; i < 10000; ++i) kept.emplace_back("x", store.keep("x"));
  // The string in each pair is an independent copy, while the view points into the store.
  // Comparing them only after all the insertions catches a text that was moved or overwritten by a
  // later one.
  for (const auto& [text, view] : kept) ASSERT_EQ(view, text);
  EXPECT_EQ(store.keep("").data(), nullptr);

  // The views were taken from the old store, so a move has to hand over the memory itself; copying
  // the characters elsewhere would leave them dangling.
  faultmark::Arena moved(std::move(store));
  for (const auto& [text, view] : kept) ASSERT_EQ(view, text);
  EXPECT_EQ(store.keep("again"), "again");  // a moved-from store is empty, not broken
}

TEST(Arena, ScopesNestAndTokensKeepTheirTextsInTheInnermost) {
  faultmark::Arena outer_store;
  faultmark::Arena inner_store;
  TokenStream s;
  std::string name = "outer_name";
  {
    faultmark::ArenaScope outer(outer_store);
    s.push_ident(name, 1);
    {
      faultmark::ArenaScope inner(inner_store);
      s.push_string("inner value", 2);
      s.push_integer(18446744073709551615u, 3);
    }
    s.push_punct('+', Spacing::Alone, 4);
  }
  // Same length, so the characters are overwritten in place. Had the token kept a view of the
  // caller's string, it would now print as a row of `#`.
  name.assign(name.size(), '#');
  EXPECT_EQ(to_text(s), "outer_name \"inner value\" 18446744073709551615 +");
  faultmark::Arena destroyed;
  {
    faultmark::ArenaScope scope(destroyed);
    TokenStream copy = s;  // copying a stream copies views, never characters
    // Equal data pointers show that the copy shares the original characters even though another
    // store is the innermost scope at that moment. A copied stream therefore depends on the stores
    // of the original staying alive.
    EXPECT_EQ(copy.tokens[0].text.data(), s.tokens[0].text.data());
  }
}

TEST(Range, FirstAndLastSpanTreatAGroupAsOneTree) {
  Fixture f = lex_fixture("a (b c)\n[d]");
  const Range all = f.range();
  EXPECT_EQ(f.span(all.first_span()), "1:1-1:2");
  EXPECT_EQ(f.span(all.last_span()), "2:1-2:4");  // the last group, not its `]`
  // Tokens 1 to 4 are `(`, b, c and `)`. Being a single tree, the group gives the same span as
  // first and last, from its opening to its closing delimiter.
  const Range group{f.tokens.begin() + 1, f.tokens.begin() + 5};
  EXPECT_EQ(f.span(group.first_span()), "1:3-1:8");
  EXPECT_EQ(f.span(group.last_span()), "1:3-1:8");
  const Range single{f.tokens.begin(), f.tokens.begin() + 1};
  EXPECT_EQ(single.first_span(), single.last_span());
  // An empty range has no token to take a span from, so both ends fall back to the call site. This
  // also holds for a default-made range, which was given no tokens at all.
  const Range none{f.tokens.begin(), f.tokens.begin()};
  EXPECT_EQ(none.first_span(), faultmark::tok::call_site);
  EXPECT_EQ(none.last_span(), faultmark::tok::call_site);
  EXPECT_EQ(Range{}.first_span(), faultmark::tok::call_site);
}

// Spacing in the source is not reproduced: a space follows every token except joint punctuation.
// That is why `'a` and `=>` stay together, while `&&x` prints as `&& x`, its second `&` being
// alone.
TEST(ToText, SpacesEveryTokenButAfterJointPunctuation) {
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a"},
      {"::core::fmt::Display", ":: core :: fmt :: Display"},
      {"impl<'a, T: Clone> Foo<'a, T>", "impl < 'a , T : Clone > Foo < 'a , T >"},
      {"x => y -> z ..= w", "x => y -> z ..= w"},
      {"f(a, b)[0]{}", "f ( a , b ) [ 0 ] { }"},
      {"r#type r#match", "r#type r#match"},
      {"#[doc = \"x\"]", "# [ doc = \"x\" ]"},
      {"1.0f32 b'x' r#\"raw\"#", "1.0f32 b'x' r#\"raw\"#"},
      {"&&x", "&& x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(lex_fixture(c.source).tokens), c.text) << c.source;
  }
}

// The invisible delimiters must not disturb the spacing around them. The joint `&` still touches T
// across the group's start, and the empty group at the end adds no trailing space.
TEST(ToText, InvisibleGroupsPrintOnlyTheirContents) {
  TokenStream s;
  s.push_punct('&', Spacing::Joint, 0);
  const std::size_t g = s.open(Delimiter::None, 0);
  s.push_ident("T", 0);
  s.close(g);
  s.push_ident("x", 0);
  const std::size_t empty = s.open(Delimiter::None, 0);
  s.close(empty);
  EXPECT_EQ(to_text(s), "&T x");
}

TEST(ToText, IgnoresSpans) {
  Fixture a = lex_fixture("Vec<T>");
  Fixture b = lex_fixture("\n\n   Vec  <\n T >");
  EXPECT_EQ(text(a.tokens), text(b.tokens));
  // The same tokens built by hand print the same as the lexed ones, so text comparison works
  // between generated and parsed types.
  TokenStream c;
  c.push_ident("Vec", 0);
  c.push_punct('<', Spacing::Alone, 0);
  c.push_ident("T", 0);
  c.push_punct('>', Spacing::Alone, 0);
  EXPECT_EQ(to_text(c), text(a.tokens));
}

TEST(LiteralText, StringsAreQuotedAndEscaped) {
  struct Case {
    std::string value;
    const char* text;
  };
  // The NUL case passes its length of 3, since a string built from the bare literal would end at
  // the NUL. The bytes c2 85 are one character in UTF-8 and give one escape, so control characters
  // are recognised by code point and not byte by byte.
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {"\x1b\x01\x7f", "\"\\u{1b}\\u{1}\\u{7f}\""},
      {"\xc2\x85", "\"\\u{85}\""},  // a C1 control character
      {"'", "\"'\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},  // passes through
  };
  for (const Case& c : cases) {
    TokenStream s;
    s.push_string(c.value, 0);
    EXPECT_EQ(faultmark::tok::literal_text(s.tokens[0]), c.text) << c.text;
    EXPECT_EQ(to_text(s), c.text);
  }
}

TEST(LiteralText, InputLiteralsKeepTheirSourceAndIntegersTheirDigits) {
  // A lexed literal prints as it was spelt, with its base, underscore and suffix, and its `\n`
  // stays a backslash and a letter. A pushed integer has no spelling to keep and prints as plain
  // decimal digits.
  Fixture f = lex_fixture("0x1F_u8 \"a\\nb\"");
  EXPECT_EQ(faultmark::tok::literal_text(f.tokens.tokens[0]), "0x1F_u8");
  EXPECT_EQ(faultmark::tok::literal_text(f.tokens.tokens[1]), "\"a\\nb\"");
  TokenStream s;
  s.push_integer(1234567890, 0);
  EXPECT_EQ(faultmark::tok::literal_text(s.tokens[0]), "1234567890");
}

TEST(AppendDecimal, AppendsTheDigitsOfAnyValue) {
  faultmark::Str out = "x";
  faultmark::tok::append_decimal(out, 0);
  EXPECT_EQ(out, "x0");
  out.clear();
  // The function adds to what is there and puts nothing between calls: 10 and then 7 read `107`.
  // The largest value below needs 20 digits, the most a 64-bit number can have.
  faultmark::tok::append_decimal(out, 10);
  faultmark::tok::append_decimal(out, 7);
  EXPECT_EQ(out, "107");
  out.clear();
  faultmark::tok::append_decimal(out, UINT64_MAX);
  EXPECT_EQ(out, "18446744073709551615");
}

TEST(IsPunctChar, ExactlyTheOperatorCharacters) {
  const std::string punct = "=<>!~+-*/%^&|@.,;:#$?'";
  // The counter is an int so that it can reach 256 and end the loop. Values from 128 up cover
  // bytes that are negative where char is signed.
  for (int c = 0; c < 256; ++c) {
    const bool expected = c != 0 && punct.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(faultmark::tok::is_punct_char(static_cast<char>(c)), expected) << c;
  }
}

TEST(TokenStream, DeepNestingNeedsNoStack) {
  constexpr std::size_t depth = 100000;
  TokenStream s;
  std::vector<std::size_t> open;
  // Token 0 opens the outermost group, x sits at index 100000 and the last closing token at
  // 200000. Building, copying and printing at this depth would risk exhausting the call stack if
  // any of them recursed once per level.
  for (std::size_t i = 0; i < depth; ++i) open.push_back(s.open(Delimiter::Bracket, 0));
  s.push_ident("x", 0);
  while (!open.empty()) {
    s.close(open.back());
    open.pop_back();
  }
  TokenStream copy;
  copy.append(s);
  EXPECT_EQ(copy.tokens[0].link, 2 * depth);
  // There are 2 * depth + 1 tokens of one character each, with a space between neighbours: 200001
  // characters and 200000 spaces make 400001.
  EXPECT_EQ(to_text(copy).size(), 4 * depth + 1);
  EXPECT_EQ(copy.range().last_span(), 0u);
}

}  // namespace
