// Test fixtures written as Rust source text.
//
// Every area's tests start from source text lexed by our own lexer, whose spans know their line
// and column, so that exact output and exact error positions are checked as plain strings with no
// compiler involved. A fixture that does not lex is a broken test, not a case under test: it
// fails the test and throws so that the test stops before using half-made tokens.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/str.hpp"
#include "lexer/lexer.hpp"
#include "tokens/token.hpp"

namespace faultmark {
// The core's texts in test messages and failure output.
inline std::ostream& operator<<(std::ostream& out, StrView text) {
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
inline std::ostream& operator<<(std::ostream& out, const Str& text) { return out << text.view(); }
}  // namespace faultmark

struct Fixture {
  faultmark::lex::SpanTable spans;
  faultmark::tok::TokenStream tokens;

  // "line:col-line:col" of a span made by this fixture's lexer ("call_site" for index 0).
  std::string span(faultmark::tok::Span span) const { return std::string(spans.format(span)); }
  // Both ends of an error message's span range: `span(start)`, a space, `span(end)`.
  std::string span_range(faultmark::tok::Span start, faultmark::tok::Span end) const {
    return span(start) + " " + span(end);
  }
  // "message @ span_range" of the error's first message ("no message" when it has none).
  std::string first_message(const faultmark::syn::Error& error) const;
  faultmark::tok::Range range() const { return tokens.range(); }
  // The printed text of all tokens.
  std::string text() const { return std::string(faultmark::tok::to_text(tokens)); }
};

// Lexes `source`; on a lex error the current test fails (with the message and position) and a
// std::runtime_error is thrown.
Fixture lex_fixture(std::string_view source);

// Lexes `source` and turns each `(~ ... ~)` into an invisible group holding what is between the
// markers, with the parentheses' spans: how a macro hands over a fragment such as `$t:ty`, which
// source text cannot spell and our lexer never makes.
Fixture lex_invisible(std::string_view source);

// The printed text of `source` lexed: the form to compare printed tokens against, so that
// expected tokens are written as plain Rust whatever their spacing.
std::string rust_text(std::string_view source);

// The tokens without spans, space-separated, in a form that shows every distinction the token
// layer makes: `id:foo`, `id:r#type`, `p:+` (Alone), `pj:+` (Joint), `lit:1.0` (the literal's
// source form), `(` `[` `{` `)` `]` `}`, and `<` `>` around an invisible group.
std::string compact(faultmark::tok::Range range);
inline std::string compact(const faultmark::tok::TokenStream& stream) { return compact(stream.range()); }

// The printed form of tokens, as faultmark::tok::to_text.
std::string text(faultmark::tok::Range range);
std::string text(const faultmark::tok::TokenStream& stream);

// Every Open's link reaches a Close of the same delimiter whose link leads back, and groups nest;
// the first broken link fails the current test.
void expect_links_consistent(const faultmark::tok::TokenStream& stream);
