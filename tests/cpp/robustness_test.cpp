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

}  // namespace
