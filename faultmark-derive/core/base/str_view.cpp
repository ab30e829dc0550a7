/*
 * Cuts, compares and searches views through pointer and size alone, so no characters are copied;
 * the searches answer npos when nothing matches.
 */
#include "str_view.hpp"

#include <cstring>

namespace faultmark {

StrView StrView::substr(std::size_t from, std::size_t count) const {
  FAULTMARK_ASSERT(from <= size_, "StrView: substr from past the end");
  const std::size_t rest = size_ - from;
  return StrView(data_ + from, count < rest ? count : rest);
}

void StrView::remove_prefix(std::size_t count) {
  FAULTMARK_ASSERT(count <= size_, "StrView: remove_prefix of more than the view");
  data_ += count;
  size_ -= count;
}

bool operator==(StrView a, StrView b) {
  // A default view holds a null pointer, which memcmp must not be given, so empty views skip it.
  return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

// The explicit StrView keeps this overload from calling itself.
bool operator==(StrView a, const char* b) { return a == StrView(b); }

std::size_t StrView::find(char c, std::size_t from) const {
  for (std::size_t i = from; i < size_; ++i) {
    if (data_[i] == c) return i;
  }
  return npos;
}

std::size_t StrView::find(StrView text, std::size_t from) const {
  // The size test comes first so the subtraction cannot wrap; an empty `text` is found at `from`,
  // even at the end.
  if (text.size_ > size_ || from > size_ - text.size_) return npos;
  for (std::size_t i = from; i <= size_ - text.size_; ++i) {
    if (text.size_ == 0 || std::memcmp(data_ + i, text.data_, text.size_) == 0) return i;
  }
  return npos;
}

std::size_t StrView::rfind(char c, std::size_t from) const {
  if (size_ == 0) return npos;
  std::size_t i = from < size_ ? from : size_ - 1;
  for (;; --i) {
    if (data_[i] == c) return i;
    // Tested before the decrement, which would wrap an unsigned 0.
    if (i == 0) return npos;
  }
}

std::size_t StrView::find_first_not_of(char c, std::size_t from) const {
  for (std::size_t i = from; i < size_; ++i) {
    if (data_[i] != c) return i;
  }
  return npos;
}

int StrView::compare(StrView other) const {
  const std::size_t common = size_ < other.size_ ? size_ : other.size_;
  const int order = common == 0 ? 0 : std::memcmp(data_, other.data_, common);
  if (order != 0) return order;
  // `ab` against `abc` ties on 2 characters, so the shorter orders first: -1.
  return size_ < other.size_ ? -1 : size_ > other.size_ ? 1 : 0;
}

}  // namespace faultmark
