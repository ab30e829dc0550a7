// The cursor's reads.
//
// Every read looks before it moves: it either advances past exactly what it read or leaves the
// cursor untouched, which is what makes a plain copy a trial. Punctuation is stored one
// character per token, so multi-character operators are matched by their Joint spacing here
// and nowhere else.
//
// Invisible groups: a cursor never rests on the closing delimiter of one (it steps out as soon
// as a move reaches it) and enters one only when something asks for a token, so a position
// taken before a read and one taken after it bracket the groups read in between whole.
#include "cursor.hpp"

#include "../base/move.hpp"
#include "../base/str.hpp"

namespace faultmark::syn {

namespace {

bool is_invisible(const tok::Token& t) {
  return (t.kind == tok::Kind::Open || t.kind == tok::Kind::Close) && t.delimiter() == tok::Delimiter::None;
}

// The first token at or after `t` that is not the delimiter of an invisible group.
const tok::Token* skip_invisible(const tok::Token* t, const tok::Token* end) {
  while (t != end && is_invisible(*t)) ++t;
  return t;
}

// [b, e) less the invisible delimiters whose partner lies outside it; a group that straddles
// both of its ends is taken whole instead, the only whole-tree range left in that case.
tok::Range balanced(const tok::Token* b, const tok::Token* e) {
  while (b != e && is_invisible(*b) && (b->is_close() || b + b->close_offset() >= e)) ++b;
  while (b != e && is_invisible(*(e - 1)) && ((e - 1)->is_open() || (e - 1) - (e - 1)->open_offset() < b)) --e;
  const tok::Token* lo = b;
  const tok::Token* hi = e;
  for (const tok::Token* t = b; t != e; t = t->is_open(tok::Delimiter::None) ? t + 1 : tok::next_tree(t)) {
    if (!is_invisible(*t)) continue;
    if (t->is_open() && t + t->close_offset() >= e && t + t->close_offset() + 1 > hi) {
      hi = t + t->close_offset() + 1;
    }
    if (t->is_close() && t - t->open_offset() < lo) lo = t - t->open_offset();
  }
  return {lo, hi};
}

}  // namespace

void Cursor::enter_groups() {
  while (ptr_ != end_ && is_invisible(*ptr_)) {
    if (ptr_->is_open()) {
      ++depth_;
    } else if (depth_ > 0) {
      --depth_;
    }
    ++ptr_;
  }
}

void Cursor::leave_groups() {
  while (ptr_ != end_ && ptr_->is_close() && ptr_->delimiter() == tok::Delimiter::None) {
    if (depth_ > 0) --depth_;
    ++ptr_;
  }
}

Cursor::Cursor(const tok::Token* begin, const tok::Token* end, tok::Span end_span)
    : ptr_(begin), end_(end), end_span_(end_span) {
  leave_groups();
}

Cursor Cursor::over(const tok::TokenStream& s) { return Cursor(s.begin(), s.end(), tok::call_site); }
Cursor Cursor::over(tok::Range r) { return Cursor(r.begin, r.end, tok::call_site); }

const tok::Token* Cursor::token() const {
  const tok::Token* t = skip_invisible(ptr_, end_);
  return t == end_ ? nullptr : t;
}

const tok::Token* Cursor::peek_tree(unsigned n) const {
  Cursor c = *this;
  for (unsigned i = 0; i < n && c.bump() != nullptr; ++i) {
  }
  return c.token();
}

tok::Span Cursor::span() const {
  const tok::Token* t = token();
  return t == nullptr ? end_span_ : t->span;
}

tok::Range Cursor::rest() const {
  if (depth_ == 0) return {ptr_, end_};
  return balanced(ptr_, end_);
}

tok::Range Cursor::until(const Cursor& later) const {
  if (depth_ == 0 && later.depth_ == 0) return {ptr_, later.ptr_};
  return balanced(ptr_, later.ptr_);
}

const tok::Token* Cursor::bump() {
  enter_groups();
  if (ptr_ == end_) return nullptr;
  const tok::Token* t = ptr_;
  ptr_ = tok::next_tree(ptr_);
  leave_groups();
  return t;
}

const tok::Token* Cursor::bump_tree() {
  if (ptr_ == end_) return nullptr;
  const tok::Token* t = ptr_;
  ptr_ = tok::next_tree(ptr_);
  leave_groups();
  return t;
}

const tok::Token* Cursor::any_ident() {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_ident()) return nullptr;
  return bump();
}

const tok::Token* Cursor::keyword(StrView text) {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_ident(text)) return nullptr;
  return bump();
}

bool Cursor::read_op(StrView op, Cursor& after) const {
  if (op.empty()) return false;
  after = *this;
  for (std::size_t i = 0; i < op.size(); ++i) {
    const tok::Token* t = after.token();
    if (t == nullptr || !t->is_punct(op[i])) return false;
    if (i + 1 < op.size() && !t->joint()) return false;
    after.bump();
  }
  return true;
}

bool Cursor::peek_op(StrView op) const {
  Cursor after;
  return read_op(op, after);
}

bool Cursor::op(StrView op) {
  Cursor after;
  if (!read_op(op, after)) return false;
  *this = after;
  return true;
}

const tok::Token* Cursor::punct(char c) {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_punct(c)) return nullptr;
  return bump();
}

const tok::Token* Cursor::group(tok::Delimiter d, Cursor* inside) {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_open(d)) return nullptr;
  return any_group(inside);
}

const tok::Token* Cursor::any_group(Cursor* inside) {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_open()) return nullptr;
  if (inside != nullptr) *inside = this->inside();
  return bump();
}

const tok::Token* Cursor::literal() {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_literal()) return nullptr;
  return bump();
}

Cursor Cursor::inside() const {
  const tok::Token* t = token();
  if (t == nullptr || !t->is_open()) throw InternalError{"Cursor::inside called off a group"};
  return Cursor(t + 1, t + t->close_offset(), t->span_close());
}

Error Cursor::error(StrView expected) const {
  const tok::Token* t = token();
  if (t == nullptr) return error_at(end_span_, "unexpected end of input, " + Str(expected));
  return error_at(t->report_span(), Str(expected));
}

unsigned peek_literal_operand(const Cursor& input) {
  const tok::Token* t = input.token();
  if (t == nullptr) return 0;
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false")) return 1;
  const tok::Token* next = t->is_punct('-') ? input.peek_tree(1) : nullptr;
  return next != nullptr && next->is_literal() ? 2 : 0;
}

// A message placed on a node spans its first to its last token tree, which is what a user sees
// underlined, so the range's own first/last tree spans are used rather than token positions.
// Both ends are the call site for an empty range, and the same span for a single tree.
Error error_spanned(tok::Range range, Str text) {
  return error_between(range.first_span(), range.last_span(), move(text));
}

}  // namespace faultmark::syn
