// Whatever tokens arrive, the derive answers with an expansion or a compile error and the
// process survives: the inputs the fuzzers found, and inputs of extreme depth and size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/lexer.hpp"
#include "lib.hpp"
#include "support/fixture.hpp"

namespace {

namespace fm = faultmark;
namespace tok = faultmark::tok;

std::vector<fm_token> records_of(const tok::TokenStream& stream) {
  std::vector<fm_token> records;
  for (const tok::Token& t : stream.tokens) {
    records.push_back(fm_token{static_cast<std::uint8_t>(t.kind), t.flag, t.span, t.span_open, t.link,
                               t.text.data(), t.text.size()});
  }
  return records;
}

// The C entry's answer, printed; the answer is freed.
std::string c_answer(const std::vector<fm_token>& records, std::uint32_t flags = 0) {
  fm_output out{};
  fm_derive_error(records.data(), records.size(), flags, &out);
  tok::TokenStream stream;
  for (std::size_t i = 0; i < out.len; ++i) {
    const fm_token& r = out.tokens[i];
    tok::Token t;
    t.kind = static_cast<tok::Kind>(r.kind);
    t.flag = r.flag;
    t.span = r.span;
    t.link = r.link;
    t.text.assign(r.text, r.len);
    stream.tokens.push_back(std::move(t));
  }
  const bool owned = out.owner != nullptr;
  fm_output_free(&out);
  return owned ? tok::to_text(stream) : "no answer";
}

std::string internal_error(const char* what) {
  return std::string(":: core :: compile_error ! { \"internal error in derive(Error): ") + what + "\" }";
}

// "message @ start-span end-span" of the first message.
std::string first_error(const fm::Error& error, const fm::lex::SpanTable& spans) {
  if (error.messages.empty()) return "no message";
  const fm::syn::Message& m = error.messages.front();
  return m.text + " @ " + spans.format(m.start) + " " + spans.format(m.end);
}

// ---- Inputs the fuzzers found ----

// The compiler never hands over a raw lifetime it refuses to make (`'r#super` would need
// `Ident::new_raw("super")`, which panics), so the lexer that stands in for it refuses it too.
TEST(FuzzFound, RawLifetimeOfAPathKeywordDoesNotLex) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"'r#super", "`super` cannot be a raw lifetime @ 1:1-1:9 1:1-1:9"},
      {"x<'r#self>", "`self` cannot be a raw lifetime @ 1:3-1:10 1:3-1:10"},
      {"'r#Self", "`Self` cannot be a raw lifetime @ 1:1-1:8 1:1-1:8"},
      {"'r#crate", "`crate` cannot be a raw lifetime @ 1:1-1:9 1:1-1:9"},
      {"'r#_", "`_` cannot be a raw lifetime @ 1:1-1:5 1:1-1:5"},
  };
  for (const Case& c : cases) {
    fm::lex::SpanTable spans;
    auto lexed = fm::lex::lex(c.source, spans);
    ASSERT_FALSE(lexed.ok()) << c.source;
    EXPECT_EQ(first_error(lexed.error(), spans), c.error) << c.source;
  }
  fm::lex::SpanTable spans;
  auto lexed = fm::lex::lex("'r#fn 'r#a", spans);
  ASSERT_TRUE(lexed.ok());
  EXPECT_EQ(compact(*lexed), "pj:' id:r#fn pj:' id:r#a");
}

// A group that opens with one delimiter and closes with another is no tree at all; the
// printing of types (which bounds are compared by) reads the closing delimiter's own kind.
TEST(FuzzFound, RecordsClosingAGroupWithAnotherDelimiterAreRefused) {
  const Fixture f = lex_fixture("#[error(\"x\")] struct S(u8);");
  std::vector<fm_token> records = records_of(f.tokens);
  // # [ error ( "x" ) ] struct S ( u8 ) ;
  // 0 1 2     3 4   5 6 7      8 9 10 11 12
  ASSERT_EQ(records[11].kind, static_cast<std::uint8_t>(tok::Kind::Close));
  records[11].flag = static_cast<std::uint8_t>(tok::Delimiter::Bracket);
  EXPECT_EQ(c_answer(records), internal_error("unmatched group in the input"));
}

}  // namespace
