// Derive-input fixtures: lexing and parsing, failing loudly when a fixture itself is broken.
#include "support/model_fixture.hpp"

#include "fmt/fmt.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

std::string ParsedFixture::range(tok::Span start, tok::Span end) const {
  return std::string(fixture.spans.format(start, end));
}

std::string ParsedFixture::error(const syn::Error& error) const {
  std::string out;
  // The separator goes in front of each message but the first, since `out` is still empty there;
  // two messages give `m1 @ range; m2 @ range`, and an error without messages gives an empty
  // string.
  for (const syn::Message& m : error.messages) {
    if (!out.empty()) out += "; ";
    out += m.text + " @ " + range(m.start, m.end);
  }
  return out;
}

ParsedFixture parse_fixture(std::string_view source) {
  ParsedFixture parsed;
  parsed.fixture = lex_fixture(source);
  // Parsing runs on the tokens already stored in `parsed`, because the input points into them;
  // parsing a separate stream would leave those pointers behind.
  auto input = syn::parse_derive_input(parsed.fixture.tokens);
  if (!input.ok()) {
    std::string message = "fixture does not parse: " + parsed.error(input.error());
    ADD_FAILURE() << message << "\nsource:\n" << source;
    // `ADD_FAILURE` records the failure but lets the function go on, so the throw is what stops
    // the test.
    throw std::runtime_error(message);
  }
  parsed.input = std::move(input.value());
  return parsed;
}

faultmark::Input build_model(const ParsedFixture& parsed) {
  faultmark::Input input;
  faultmark::Status built = faultmark::Input::from_syntax(parsed.input, input, faultmark::complete_message);
  EXPECT_TRUE(built.ok()) << parsed.error(built.error());
  // `EXPECT_TRUE` does not leave the function, so the result is tested again here and a failed
  // build hands back a default input.
  return built.ok() ? std::move(input) : faultmark::Input{};
}

const faultmark::Struct& struct_of(const faultmark::Input& input) {
  if (const faultmark::Struct* item = input.as_struct()) return *item;
  ADD_FAILURE() << "the model is an enum, not a struct";
  // There is no struct to bind the returned reference to, so recording the failure is not enough
  // and the function must leave by throwing.
  throw std::runtime_error("the model is an enum, not a struct");
}

const faultmark::Enum& enum_of(const faultmark::Input& input) {
  if (const faultmark::Enum* item = input.as_enum()) return *item;
  ADD_FAILURE() << "the model is a struct, not an enum";
  throw std::runtime_error("the model is a struct, not an enum");
}

std::string ParseAttempt::outcome() const { return input.ok() ? "parsed" : fixture.first_message(input.error()); }

ParseAttempt try_parse(std::string_view source) {
  ParseAttempt attempt;
  attempt.fixture = lex_fixture(source);
  // A parse error is kept in the result instead of failing the test, which lets `outcome` show it
  // as a string.
  attempt.input = syn::parse_derive_input(attempt.fixture.tokens);
  return attempt;
}
