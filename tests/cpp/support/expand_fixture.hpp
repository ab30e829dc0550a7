// Expansion fixtures: a derive input written as Rust source, run through the derive, with the
// output compared as tokens and its spans shown as the user's line:column ranges.
//
// Expected output is written as ordinary Rust source and lexed, then both sides are printed in
// one canonical form: tokens separated by spaces, the characters of a multi-character operator
// (`::`, `=>`, `->`, `..`) glued only when the first is Joint, and a lifetime's quote glued to its
// name. So a missing token, a wrong path, an operator split in two or a lost lifetime all show,
// while the spacing of characters that form no operator together (`?` before `.`, which the
// compiler itself ignores) does not. The form breaks lines after `{`, `}` and `;` so that a
// failing comparison diffs readably.
#pragma once

#include <string>
#include <string_view>

#include "expand/expand.hpp"
#include "support/model_fixture.hpp"

std::string canon(faultmark::tok::Range range);
inline std::string canon(const faultmark::tok::TokenStream& s) { return canon(s.range()); }
// `source` lexed and printed canonically.
std::string canon_rust(std::string_view source);

inline bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

struct Expanded {
  ParsedFixture parsed;
  faultmark::tok::TokenStream out;

  std::string text() const { return canon(out); }
  // The tokens of the `occurrence`-th (from 0) match of `needle` in the output, grouped into
  // runs of one span: `[std::error]@2:9-2:20 [0]@3:27-3:28`. The needle is written in the
  // canonical form, one space between tokens (`faultmark :: __private :: source ( & self . 0 )`), and need not be
  // balanced. "not found" when there is no such match.
  std::string spans(std::string_view needle, int occurrence = 0) const;
};

// Lexes and parses `source`, then runs `derive` on it.
Expanded expand(std::string_view source, const faultmark::Options& options = {});

// Span runs of a whole stream, in the form of Expanded::spans.
std::string span_runs(faultmark::tok::Range range, const Fixture& fixture);
