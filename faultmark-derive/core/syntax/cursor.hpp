// The cursor: a cheap copyable position over a flat token buffer.
//
// A cursor is two pointers, the span to report when input runs out (the closing delimiter of
// the group it walks, or the call site at the top level) and how many invisible groups it is
// inside. Reads advance the cursor they are called on only when they succeed, so a trial is
// just a copy: `Cursor trial = c; if (read(trial)) c = trial;`.
//
// Invisible groups (no delimiter: how a macro hands over a fragment such as `$t:ty` or
// `$e:expr`) are looked through here and nowhere else: every read and every peek of a token
// enters them, and their ends are stepped over, so the readers above see the tokens inside as if
// the group were not there. The ranges a cursor hands out still hold whole groups, so copying a
// range never splits one. `tree()` and `bump_tree()` are for the one kind of reader that must
// keep such a group as it is.
#pragma once

#include <cstdint>

#include "../base/error.hpp"
#include "../base/inline.hpp"
#include "../base/str_view.hpp"
#include "../tokens/token.hpp"

namespace faultmark::syn {

class Cursor {
 public:
  Cursor() = default;
  Cursor(const tok::Token* begin, const tok::Token* end, tok::Span end_span);
  static Cursor over(const tok::TokenStream& s);
  static Cursor over(tok::Range r);

  // No token is left (invisible groups with nothing in them do not count).
  FAULTMARK_INLINE bool eof() const { return token() == nullptr; }
  // The current token, inside any invisible groups that start here, or nullptr at the end.
  const tok::Token* token() const;
  // The token `n` trees ahead (0 is the current one), or nullptr past the end.
  const tok::Token* peek_tree(unsigned n) const;
  // Where the cursor stands in the buffer (before any invisible group that starts here).
  const tok::Token* position() const { return ptr_; }
  const tok::Token* limit() const { return end_; }
  tok::Span end_span() const { return end_span_; }
  // Span of the current tree (a group's whole span), or `end_span` at the end.
  tok::Span span() const;
  // The trees from here to the end.
  tok::Range rest() const;
  // The trees between this position and a later cursor over the same buffer. When one of the
  // two stands inside an invisible group, the delimiters of a group that only one of them is
  // inside are left out.
  tok::Range until(const Cursor& later) const;

  // Moves past one token tree; returns it. Nothing happens at the end (returns nullptr).
  const tok::Token* bump();

  // The current tree as stored: an invisible group is not entered. For readers that copy
  // tokens and must keep a macro's grouping; nullptr at the end.
  const tok::Token* tree() const { return ptr_ == end_ ? nullptr : ptr_; }
  // Moves past `tree()` whole.
  const tok::Token* bump_tree();

  // Reads that advance on success.
  // Any identifier, keywords included.
  const tok::Token* any_ident();
  // A non-raw identifier with exactly this text.
  const tok::Token* keyword(StrView text);
  // The punctuation characters of `op` in order, each but the last Joint.
  bool op(StrView op);
  // The single punctuation character `c`, whatever its spacing: whether it starts a longer
  // operator (the `:` of a `::`) is the caller's business.
  const tok::Token* punct(char c);
  // A group with this delimiter; `inside` (when given) is set to a cursor over its contents.
  const tok::Token* group(tok::Delimiter d, Cursor* inside = nullptr);
  // A delimited group of any kind (an invisible one is looked through, not read).
  const tok::Token* any_group(Cursor* inside = nullptr);
  const tok::Token* literal();

  // Whether the next tokens spell `op` (no advance).
  bool peek_op(StrView op) const;

  // A cursor over the contents of the group at the current position (which must be an Open).
  Cursor inside() const;

  // An error at the current token, or "unexpected end of input, ..." at `end_span` when at the end.
  Error error(StrView expected) const;

 private:
  // Steps into the invisible groups that start here (and over empty ones).
  void enter_groups();
  // Steps out of the invisible groups that end here.
  void leave_groups();
  // Reads `op` into `after`; false (and `after` unspecified) when the tokens do not spell it.
  bool read_op(StrView op, Cursor& after) const;

  const tok::Token* ptr_ = nullptr;
  const tok::Token* end_ = nullptr;
  tok::Span end_span_ = tok::call_site;
  // Invisible groups entered and not yet left.
  std::uint32_t depth_ = 0;
};

// How many token trees the literal operand at the cursor takes: 1 for a literal, `true` or
// `false`, 2 for `-` and a literal, 0 for anything else.
unsigned peek_literal_operand(const Cursor& input);

// One message placed on a node printed as `range`: from the span of its first token tree to
// the span of its last (a group's span reaches from its opening to its closing delimiter); the
// call site when the node prints no tokens.
Error error_spanned(tok::Range range, Str text);

}  // namespace faultmark::syn
