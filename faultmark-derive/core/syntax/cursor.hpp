// The cursor: a cheap copyable position over a flat token buffer.
//
// A cursor is two pointers and the span to report when input runs out (the closing delimiter of
// the group it walks, or the call site at the top level). Reads advance the cursor they are called
// on only when they succeed, so a trial is just a copy: `Cursor trial = c; if (read(trial)) c = trial;`.
#pragma once

#include <string_view>

#include "../tokens/token.hpp"
#include "error.hpp"

namespace faultmark::syn {

class Cursor {
 public:
  Cursor() = default;
  Cursor(const tok::Token* begin, const tok::Token* end, tok::Span end_span)
      : ptr_(begin), end_(end), end_span_(end_span) {}
  static Cursor over(const tok::TokenStream& s) { return Cursor(s.begin(), s.end(), tok::call_site); }
  static Cursor over(tok::Range r) { return Cursor(r.begin, r.end, tok::call_site); }

  bool eof() const { return ptr_ == end_; }
  // The current token, or nullptr at the end.
  const tok::Token* token() const { return eof() ? nullptr : ptr_; }
  // The token `n` trees ahead (0 is the current one), or nullptr past the end.
  const tok::Token* peek_tree(unsigned n) const;
  const tok::Token* position() const { return ptr_; }
  const tok::Token* limit() const { return end_; }
  tok::Span end_span() const { return end_span_; }
  // Span of the current tree (a group's whole span), or `end_span` at the end.
  tok::Span span() const;
  // The trees from here to the end.
  tok::Range rest() const { return {ptr_, end_}; }
  // The trees between this position and a later cursor over the same buffer.
  tok::Range until(const Cursor& later) const { return {ptr_, later.ptr_}; }

  // Moves past one token tree; returns it. Nothing happens at the end (returns nullptr).
  const tok::Token* bump();

  // Reads that advance on success.
  // Any identifier, keywords included.
  const tok::Token* any_ident();
  // A non-raw identifier with exactly this text.
  const tok::Token* keyword(std::string_view text);
  // The punctuation characters of `op` in order, each but the last Joint.
  bool op(std::string_view op);
  // A punctuation character `c` that is not the start of a longer operator in `longer` is the
  // caller's business; this reads the single character whatever its spacing.
  const tok::Token* punct(char c);
  // A group with this delimiter; `inside` (when given) is set to a cursor over its contents.
  const tok::Token* group(tok::Delimiter d, Cursor* inside = nullptr);
  // Any group other than the invisible one is a delimited group; this reads any group at all.
  const tok::Token* any_group(Cursor* inside = nullptr);
  const tok::Token* literal();

  // Whether the next tokens spell `op` (no advance).
  bool peek_op(std::string_view op) const;

  // A cursor over the contents of the group at the current position (which must be an Open).
  Cursor inside() const;

  // An error at the current token, or "unexpected end of input, ..." at `end_span` when at the end.
  Error error(std::string_view expected) const;

 private:
  const tok::Token* ptr_ = nullptr;
  const tok::Token* end_ = nullptr;
  tok::Span end_span_ = tok::call_site;
};

}  // namespace faultmark::syn
