// Test fixtures: lexing source text, failing loudly when a fixture itself is broken.
#include "support/fixture.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

Fixture lex_fixture(std::string_view source) {
  Fixture fixture;
  auto lexed = faultmark::lex::lex(source, fixture.spans);
  if (!lexed.ok()) {
    std::string message = "fixture does not lex:";
    for (const auto& m : lexed.error().messages) {
      message += " " + m.text + " at " + fixture.spans.format(m.start);
    }
    ADD_FAILURE() << message << "\nsource:\n" << source;
    throw std::runtime_error(message);
  }
  fixture.tokens = std::move(lexed.value());
  return fixture;
}

std::string text(faultmark::tok::Range range) { return faultmark::tok::to_text(range); }

std::string text(const faultmark::tok::TokenStream& stream) {
  return faultmark::tok::to_text(stream.range());
}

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
      case Kind::Literal:
        out += "lit:" + faultmark::tok::literal_text(*t);
        break;
      case Kind::Open:
      case Kind::Close: {
        static const char opens[] = "({[<";
        static const char closes[] = ")}]>";
        const auto d = static_cast<std::size_t>(t->delimiter());
        out += t->kind == Kind::Open ? opens[d] : closes[d];
        break;
      }
    }
  }
  return out;
}
