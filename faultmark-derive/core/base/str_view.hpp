// A view of characters: pointer and size, the way the core reads every text it does not own.
//
// The standard view header costs a translation unit more to parse than all of the core's other
// standard headers together, and the core uses a handful of its operations; these are they.
// Searching is a plain loop over the characters: the core's texts are identifiers, literals and
// format strings, short enough that no cleverer search pays for itself. Literals convert in
// constant expressions, so tables of views are built at compile time. The builds for tests check
// every position and count given (base/check.hpp).
#pragma once

#include <cstddef>
#include <cstring>

#include "check.hpp"
#include "inline.hpp"

namespace faultmark {

class StrView {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  FAULTMARK_INLINE constexpr StrView() = default;
  FAULTMARK_INLINE constexpr StrView(const char* text, std::size_t size) : data_(text), size_(size) {}
  constexpr StrView(const char* text) : data_(text), size_(length_of(text)) {}  // NOLINT: implicit
  // Any contiguous text with `data()` and `size()` (the core's `Str`, a test's standard string).
  template <class S, class = decltype(static_cast<const S*>(nullptr)->size())>
  constexpr StrView(const S& text) : data_(text.data()), size_(text.size()) {}  // NOLINT: implicit

  // To a standard string or view, for the tests and tools that hold texts in those; only they
  // instantiate it.
  template <class S, class = typename S::traits_type>
  operator S() const {  // NOLINT: implicit
    return S(data_, size_);
  }

  FAULTMARK_INLINE constexpr const char* data() const { return data_; }
  FAULTMARK_INLINE constexpr std::size_t size() const { return size_; }
  constexpr std::size_t length() const { return size_; }
  FAULTMARK_INLINE constexpr bool empty() const { return size_ == 0; }
  FAULTMARK_INLINE constexpr const char* begin() const { return data_; }
  FAULTMARK_INLINE constexpr const char* end() const { return data_ + size_; }
  FAULTMARK_INLINE constexpr char operator[](std::size_t i) const {
    FAULTMARK_ASSERT(i < size_, "StrView: position past the end");
    return data_[i];
  }
  constexpr char front() const {
    FAULTMARK_ASSERT(size_ > 0, "StrView: front of an empty view");
    return data_[0];
  }
  constexpr char back() const {
    FAULTMARK_ASSERT(size_ > 0, "StrView: back of an empty view");
    return data_[size_ - 1];
  }

  // At most `count` characters from `from`, which must not pass the end. Out of line
  // (str_view.cpp), as are the comparisons: compiled once rather than in every unit.
  StrView substr(std::size_t from, std::size_t count = npos) const;
  void remove_prefix(std::size_t count);
  constexpr void remove_suffix(std::size_t count) {
    FAULTMARK_ASSERT(count <= size_, "StrView: remove_suffix of more than the view");
    size_ -= count;
  }

  // The first position at or after `from` of `c` / of `text`, or npos.
  std::size_t find(char c, std::size_t from = 0) const;
  std::size_t find(StrView text, std::size_t from = 0) const;
  // The last position at or before `from` of `c`, or npos.
  std::size_t rfind(char c, std::size_t from = npos) const;
  // The first position at or after `from` of a character other than `c`, or npos.
  std::size_t find_first_not_of(char c, std::size_t from = 0) const;
  // Negative, zero or positive as this view orders before, with or after `other` (bytewise).
  int compare(StrView other) const;

  friend bool operator==(StrView a, StrView b);
  friend bool operator!=(StrView a, StrView b) { return !(a == b); }
  // Exact for literals, which would otherwise convert to `Str` as readily as to a view.
  friend bool operator==(StrView a, const char* b);
  friend bool operator==(const char* a, StrView b) { return b == a; }
  friend bool operator!=(StrView a, const char* b) { return !(a == StrView(b)); }
  friend bool operator!=(const char* a, StrView b) { return !(StrView(a) == b); }
  friend bool operator<(StrView a, StrView b) { return a.compare(b) < 0; }

 private:
  // Folded to a constant for a literal where the compiler offers the builtin.
  static constexpr std::size_t length_of(const char* text) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_strlen(text);
#else
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
#endif
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace faultmark
