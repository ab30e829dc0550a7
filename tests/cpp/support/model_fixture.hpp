// Derive inputs written as Rust source text, for the tests of the model layers.
//
// A fixture is lexed and parsed once; the parsed input points into the fixture's tokens, so both
// travel together. Spans are shown as one `line:col-line:col` range from the start of the first
// span to the end of the last, which is how a user sees where an error sits.
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "model/ast.hpp"
#include "support/fixture.hpp"
#include "syntax/derive.hpp"
#include "tokens/token.hpp"

struct ParsedFixture {
  Fixture fixture;
  faultmark::syn::DeriveInput input;

  // `line:col-line:col` from the start of `start` to the end of `end`; "call_site" for the call site.
  std::string range(faultmark::tok::Span start, faultmark::tok::Span end) const;
  std::string range(faultmark::tok::Span span) const { return range(span, span); }
  // "message @ range" of the error's one message (every message, joined by "; ", when several).
  std::string error(const faultmark::syn::Error& error) const;
};

// Lexes and parses `source` as one derive input; a fixture that does not parse fails the test
// and throws, like a fixture that does not lex.
ParsedFixture parse_fixture(std::string_view source);

// The model built from a parsed fixture; the fixture must outlive it. When building fails the
// current test fails with the error, and an empty input comes back.
faultmark::Input build_model(const ParsedFixture& parsed);

// The struct or the enum a model holds; a model of the other kind fails the current test and
// throws, as a fixture that does not parse does.
const faultmark::Struct& struct_of(const faultmark::Input& input);
const faultmark::Enum& enum_of(const faultmark::Input& input);

// A derive input that may not parse, for the tests of the parser's own errors.
struct ParseAttempt {
  Fixture fixture;
  faultmark::syn::Result<faultmark::syn::DeriveInput> input = faultmark::syn::Error{};

  // "parsed", or the first message as `Fixture::first_message` shows it.
  std::string outcome() const;
};

// Lexes `source` (a fixture that does not lex fails the test, as with `lex_fixture`) and parses it.
ParseAttempt try_parse(std::string_view source);

// The printed text of the tokens a model node emits (a member, a display attribute).
template <class Node>
std::string emitted_text(const Node& node) {
  faultmark::tok::TokenStream out;
  node.to_tokens(out);
  return text(out);
}
