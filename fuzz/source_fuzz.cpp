// Rust-like source text through the whole derive.
//
// The bytes are lexed by our lexer (the lexer itself is under test too: it must refuse, not
// crash). Each top-level item, stripped of its `#[derive]` attributes as the compiler strips
// them, is one derive call; so is the whole file, which mostly exercises the syntax layer's
// errors. Starting from the project's own fixtures, mutations stay close to real items, so every
// stage (attributes, format strings, validation, generators) is reached, not just the parser.
// The file also goes through the C entry once, records and all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common.hpp"
#include "lexer/lexer.hpp"

namespace fm = faultmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  // One store per run, as the derive entry opens per call: texts do not pile up across runs.
  fm::Arena texts;
  fm::ArenaScope scope(texts);
  fm::lex::SpanTable spans;
  fm::Result<fm::tok::TokenStream> lexed = fm::lex::lex(source, spans);
  if (!lexed) return 0;
  fm::tok::TokenStream& file = *lexed;
  const fm::fuzz::InputFacts facts = fm::fuzz::number_literals(file, spans.size());

  fm::Options options;
  options.provide = size % 2 == 0;
  fm::fuzz::check_output(fm::derive_error(file, options), facts);
  for (fm::tok::Range item : fm::fuzz::split_items(file)) {
    fm::fuzz::check_output(fm::derive_error(fm::fuzz::strip_derives(item), options), facts);
  }
  fm::fuzz::check_c_entry(fm::to_records(file), options.provide ? FM_PROVIDE : 0, facts);
  return 0;
}
