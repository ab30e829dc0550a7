// The lexer: Rust source text to token trees whose spans know their line and column.
//
// It is not on the compiler's path (the compiler lexes for us there); it feeds the unit tests,
// the expansion tool, the fuzzers and the benchmarks, and so it follows the compiler's own
// token rules: doc comments become `#[doc = "..."]` attributes, multi-character punctuation
// becomes single-character Joint/Alone punctuation, every literal form keeps its source text.
#pragma once

#include <cstdint>

#include "../base/error.hpp"
#include "../base/str.hpp"
#include "../base/str_view.hpp"
#include "../base/vec.hpp"
#include "../tokens/token.hpp"

namespace faultmark::lex {

// 1-based line and column; an end position is one past the last character.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

struct SpanInfo {
  Position start;
  Position end;
};

// The spans the lexer made; index 0 is the call site (line 0).
class SpanTable {
 public:
  SpanTable() : spans_(1, SpanInfo{}) {}
  tok::Span add(SpanInfo info);
  const SpanInfo& operator[](tok::Span span) const { return spans_[span]; }
  std::size_t size() const { return spans_.size(); }
  // "line:col-line:col", "call_site" for index 0, "unknown span N" for one not in this table;
  // a span resolved at the call site or the mixed site ends in "/call_site" or "/mixed_site"
  // ("mixed_site" alone for the mixed site itself).
  Str format(tok::Span span) const;
  // "line:col-line:col" from the start of `start` to the end of `end`, which is where a user sees
  // an error that runs over several tokens; "call_site" when both are the call site, and
  // "unknown span N" when either is not in this table.
  Str format(tok::Span start, tok::Span end) const;

 private:
  Vec<SpanInfo> spans_;
};

// Fails on unterminated comments or literals, unbalanced delimiters and characters that
// are not Rust tokens, with the error at the offending character (for an unterminated literal
// or comment and an unclosed delimiter, the character that opened it).
//
// A punctuation character is Joint when the next character starts adjacent punctuation; as with
// the compiler, a following lifetime (`&'a`), character literal or comment leaves it Alone.
Result<tok::TokenStream> lex(StrView source, SpanTable& spans);

// The tokens with their spans, one per line, each line `<kind> <text> [spacing] <span>`:
//
//     ident foo 1:1-1:4            (a raw identifier prints as `r#foo`)
//     punct : joint 1:5-1:6        (or `alone`)
//     literal "x" 2:3-2:6          (the literal's source form, as tok::literal_text)
//     open ( 1:1-3:2               (the whole group, opening to closing delimiter)
//     close ) 3:1-3:2              (the closing delimiter)
//
// An invisible group prints `open none` / `close none`; a call-site span prints `call_site`.
// Used by tests and the tool.
Str dump(tok::Range range, const SpanTable& spans);

}  // namespace faultmark::lex
