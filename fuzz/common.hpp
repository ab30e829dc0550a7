// What every fuzz target checks beyond "did not crash".
//
// The derive promises the compiler an answer it can turn back into tokens, so a target does not
// stop at surviving the call: it checks the answer the way the bridge reads it (links, kinds,
// one-character punctuation, identifiers the compiler accepts, UTF-8 texts, spans and input
// literals that exist) and aborts on the first violation, which libFuzzer then reports as a
// crash with the input that caused it. Broken invariants inside the core are thrown as
// `syn::InternalError`; the targets call the C++ entry, not the C one, so such a throw escapes
// the target and is reported as well instead of being turned into a polite compile error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lib.hpp"
#include "tokens/token.hpp"

namespace faultmark::fuzz {

// Prints `what` with the token index and aborts.
[[noreturn]] void fail(const char* what, std::size_t index);

// The facts about an input that an answer may refer to.
struct InputFacts {
  std::size_t span_count = 1;               // spans 0 .. span_count-1 exist
  std::vector<const tok::Token*> literals;  // input literals by handle (their `link`)
};

// Numbers the input literals (`link` = handle) as the bridge does and records the facts.
InputFacts number_literals(tok::TokenStream& input, std::size_t span_count);

// Checks that `out` is a stream the bridge can rebuild into compiler tokens.
void check_output(const tok::TokenStream& out, const InputFacts& facts);
// Only its group structure: links, matching delimiters (for answers to broken records, whose
// own tokens may be copied into the answer as they came).
void check_structure(const tok::TokenStream& out);

// Runs the C entry on well-formed records and checks its answer's records in the same way; an
// "internal error in derive(Error)" answer fails the check.
void check_c_entry(const faultmark::Vec<fm_token>& records, std::uint32_t flags, const InputFacts& facts);
// Runs the C entry on records that may be broken: it must answer, with a well-formed stream.
void check_c_entry_survives(const faultmark::Vec<fm_token>& records, std::uint32_t flags);

// The top-level items of a lexed file: each runs from the first token after the previous item
// to a top-level `;` or brace group that ends it (a brace group followed by `;` takes the `;`).
std::vector<tok::Range> split_items(const tok::TokenStream& file);

// The item's tokens without its `#[derive(...)]` attributes, as the compiler hands them over.
tok::TokenStream strip_derives(tok::Range item);

}  // namespace faultmark::fuzz
