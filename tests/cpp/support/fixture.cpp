// Test fixtures: lexing source text, failing loudly when a fixture itself is broken.
#include "support/fixture.hpp"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "base/arena.hpp"

namespace {

// Every test allocates in an arena of its own, freed when it ends, as a derive call does in
// the compiler: so a test binary's memory is its largest test's, and an object that a test
// keeps past its end (in a static) is a use after free that the sanitizer build reports.
class ArenaPerTest : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    arena_ = new faultmark::Arena;
    scope_ = new faultmark::ArenaScope(*arena_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    // The scope was built on the arena, so it has to go first.
    delete scope_;
    delete arena_;
    scope_ = nullptr;
    arena_ = nullptr;
  }

 private:
  faultmark::Arena* arena_ = nullptr;
  faultmark::ArenaScope* scope_ = nullptr;
};

// Exists for its initializer, which runs during static initialization and so registers the
// listener before main runs the tests. The listener list takes ownership of the object.
const bool arena_per_test = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ArenaPerTest);
  return true;
}();

}  // namespace

Fixture lex_fixture(std::string_view source) {
  Fixture fixture;
  auto lexed = faultmark::lex::lex(source, fixture.spans);
  if (!lexed.ok()) {
    std::string message = "fixture does not lex:";
    for (const auto& m : lexed.error().messages) {
      message += " " + m.text + " at " + fixture.spans.format(m.start);
    }
    // The function returns a value, so a fatal assertion cannot leave it. The failure is recorded
    // with the source, and the throw keeps a fixture without tokens from reaching the caller.
    ADD_FAILURE() << message << "\nsource:\n" << source;
    throw std::runtime_error(message);
  }
  fixture.tokens = std::move(lexed.value());
  return fixture;
}

Fixture lex_invisible(std::string_view source) {
  using faultmark::tok::Delimiter;
  using faultmark::tok::Token;
  Fixture fixture = lex_fixture(source);
  const faultmark::Vec<Token>& in = fixture.tokens.tokens;
  // The `~` markers to drop; a marked group's `(` and `)` become the invisible delimiters.
  std::vector<bool> marker(in.size(), false);
  std::vector<bool> invisible(in.size(), false);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Token& t = in[i];
    // `link` is the distance to the closing delimiter. `(~ ~)` has 3, the least with two separate
    // markers; in `(~)` it is 2, and one `~` would count as both.
    if (t.is_open(Delimiter::Parenthesis) && t.link >= 3 && in[i + 1].is_punct('~') &&
        in[i + t.link - 1].is_punct('~')) {
      invisible[i] = true;
      invisible[i + t.link] = true;
      marker[i + 1] = true;
      marker[i + t.link - 1] = true;
    }
  }
  // Dropping markers shortens the distances, so tokens cannot just be erased: `(~ a ~)` has a link
  // of 4, but needs 2 without the markers. Opening and closing the groups again in a new stream
  // pairs them afresh.
  faultmark::tok::TokenStream out;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Token& t = in[i];
    if (marker[i]) continue;
    if (t.is_open()) {
      open.push_back(out.open(invisible[i] ? Delimiter::None : t.delimiter(), t.span, t.span_open));
    } else if (t.is_close()) {
      out.close(open.back(), t.span);
      open.pop_back();
    } else {
      out.push(t);
    }
  }
  // `in` refers to the fixture's own tokens, so they are replaced only after the last read.
  fixture.tokens = std::move(out);
  return fixture;
}

std::string Fixture::first_message(const faultmark::syn::Error& error) const {
  if (error.messages.empty()) return "no message";
  const faultmark::syn::Message& m = error.messages.front();
  return std::string(m.text) + " @ " + span_range(m.start, m.end);
}

std::string rust_text(std::string_view source) { return text(lex_fixture(source).tokens); }

std::string text(faultmark::tok::Range range) { return std::string(faultmark::tok::to_text(range)); }

std::string text(const faultmark::tok::TokenStream& stream) {
  return std::string(faultmark::tok::to_text(stream.range()));
}

// Shows each character of an operator as its own entry, so `::` whose first colon alone is Joint
// gives `pj:: p::`.
std::string compact(faultmark::tok::Range range) {
  using faultmark::tok::Delimiter;
  using faultmark::tok::Kind;
  std::string out;
  for (const faultmark::tok::Token* t = range.begin; t != range.end; ++t) {
    if (!out.empty()) out += ' ';
    switch (t->kind) {
      case Kind::Ident:
        out += t->is_raw() ? "id:r#" : "id:";
        out += t->text;
        break;
      case Kind::Punct:
        out += t->joint() ? "pj:" : "p:";
        out += t->text;
        break;
      case Kind::Literal: out += "lit:" + faultmark::tok::literal_text(*t); break;
      case Kind::Open:
      case Kind::Close: {
        static const char opens[] = "({[<";
        static const char closes[] = ")}]>";
        // The delimiter's numeric value is the index, so both strings must keep the order of the
        // enum's values and have a character for each.
        const auto d = static_cast<std::size_t>(t->delimiter());
        out += t->kind == Kind::Open ? opens[d] : closes[d];
        break;
      }
    }
  }
  return out;
}

void expect_links_consistent(const faultmark::tok::TokenStream& s) {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const faultmark::tok::Token& t = s.tokens[i];
    if (t.is_open()) {
      open.push_back(i);
      // The fatal checks guard the lookups after them; this one keeps the index inside the stream.
      // They return from this helper only, and the calling test goes on.
      ASSERT_LT(i + t.link, s.size()) << "at " << i;
      ASSERT_TRUE(s.tokens[i + t.link].is_close()) << "at " << i;
    } else if (t.is_close()) {
      ASSERT_FALSE(open.empty()) << "at " << i;
      // A closer's link counts back to its opener, which must be the innermost one still open, so
      // crossed pairs fail here.
      EXPECT_EQ(open.back(), i - t.link) << "at " << i;
      EXPECT_EQ(s.tokens[open.back()].link, t.link) << "at " << i;
      EXPECT_EQ(s.tokens[open.back()].delimiter(), t.delimiter()) << "at " << i;
      open.pop_back();
    }
  }
  EXPECT_TRUE(open.empty());
}
