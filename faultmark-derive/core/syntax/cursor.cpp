// The cursor's reads.
//
// Every read looks before it moves: it either advances past exactly what it read or leaves the
// cursor untouched, which is what makes a plain copy a trial. Punctuation is stored one
// character per token, so multi-character operators are matched by their Joint spacing here
// and nowhere else.
#include "cursor.hpp"

#include <string>

namespace faultmark::syn {

const tok::Token* Cursor::peek_tree(unsigned n) const {
  const tok::Token* t = ptr_;
  for (unsigned i = 0; i < n && t != end_; ++i) t = tok::next_tree(t);
  return t == end_ ? nullptr : t;
}

tok::Span Cursor::span() const { return eof() ? end_span_ : ptr_->span; }

const tok::Token* Cursor::bump() {
  if (eof()) return nullptr;
  const tok::Token* t = ptr_;
  ptr_ = tok::next_tree(ptr_);
  return t;
}

const tok::Token* Cursor::any_ident() {
  if (eof() || !ptr_->is_ident()) return nullptr;
  return bump();
}

const tok::Token* Cursor::keyword(std::string_view text) {
  if (eof() || !ptr_->is_ident(text)) return nullptr;
  return bump();
}

bool Cursor::peek_op(std::string_view op) const {
  if (op.empty() || static_cast<std::size_t>(end_ - ptr_) < op.size()) return false;
  for (std::size_t i = 0; i < op.size(); ++i) {
    const tok::Token& t = ptr_[i];
    if (!t.is_punct(op[i])) return false;
    if (i + 1 < op.size() && !t.joint()) return false;
  }
  return true;
}

bool Cursor::op(std::string_view op) {
  if (!peek_op(op)) return false;
  ptr_ += op.size();
  return true;
}

const tok::Token* Cursor::punct(char c) {
  if (eof() || !ptr_->is_punct(c)) return nullptr;
  return bump();
}

const tok::Token* Cursor::group(tok::Delimiter d, Cursor* inside) {
  if (eof() || !ptr_->is_open(d)) return nullptr;
  return any_group(inside);
}

const tok::Token* Cursor::any_group(Cursor* inside) {
  if (eof() || !ptr_->is_open()) return nullptr;
  if (inside != nullptr) *inside = this->inside();
  return bump();
}

const tok::Token* Cursor::literal() {
  if (eof() || !ptr_->is_literal()) return nullptr;
  return bump();
}

Cursor Cursor::inside() const {
  if (eof() || !ptr_->is_open()) throw InternalError{"Cursor::inside called off a group"};
  return Cursor(ptr_ + 1, ptr_ + ptr_->link, ptr_->span_close());
}

Error Cursor::error(std::string_view expected) const {
  if (eof()) return error_at(end_span_, "unexpected end of input, " + std::string(expected));
  // A group is reported at its opening delimiter, not across its whole extent.
  tok::Span at = ptr_->is_open() ? ptr_->span_open : ptr_->span;
  return error_at(at, std::string(expected));
}

}  // namespace faultmark::syn
