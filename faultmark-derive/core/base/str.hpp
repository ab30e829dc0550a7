// A growable text: the one owning string of the core.
//
// Pointer, size and capacity of its own (a text over `Vec<char>` pays for a layer that only an
// optimiser removes), with the operations the core uses and no more. Its room comes from the
// current arena (base/arena.hpp), so it has no destructor; copies are deep. Growth is geometric
// and compiled once, in str.cpp, as are the constructors, the assignments and the comparisons;
// what stays inline is what forwards. The text is
// always followed by a NUL, so `c_str()` is free. It converts implicitly to `StrView`, which is
// how it is read, searched and compared. What is appended or assigned may be a part of the text
// itself. The builds for tests check every position given and the arena of every growth (see
// base/check.hpp, and base/arena.hpp for the rule).
#pragma once

#include <cstddef>
#include <cstring>

#include "check.hpp"
#include "move.hpp"
#include "str_view.hpp"

namespace faultmark {

class Str {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  FAULTMARK_INLINE Str() = default;
  // Out of line, with the comparisons below: compiled once rather than in every unit that
  // copies or compares a text.
  Str(const char* text);
  Str(const char* text, std::size_t size) { append(text, size); }
  explicit Str(StrView text);
  Str(std::size_t count, char c) { append(count, c); }
  Str(const Str& other);
  Str(Str&& other) noexcept;
  Str& operator=(const Str& other);
  Str& operator=(Str&& other) noexcept;
  Str& operator=(StrView text) { return assign(text.data(), text.size()); }
  Str& operator=(const char* text) { return assign(text, std::strlen(text)); }

  void swap(Str& other) noexcept;

  FAULTMARK_INLINE StrView view() const { return StrView(data(), size_); }
  // To a standard string or view, for tests and tools (see StrView).
  template <class S, class = typename S::traits_type>
  operator S() const {  // NOLINT: implicit
    return S(data(), size_);
  }

  FAULTMARK_INLINE std::size_t size() const { return size_; }
  FAULTMARK_INLINE std::size_t length() const { return size_; }
  FAULTMARK_INLINE bool empty() const { return size_ == 0; }
  FAULTMARK_INLINE const char* data() const { return data_ != nullptr ? data_ : ""; }
  const char* c_str() const { return data(); }
  char* begin() { return data_; }
  char* end() { return data_ + size_; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size_; }
  char& operator[](std::size_t i) {
    FAULTMARK_ASSERT(i < size_, "Str: position past the end");
    return data_[i];
  }
  char operator[](std::size_t i) const {
    FAULTMARK_ASSERT(i < size_, "Str: position past the end");
    return data_[i];
  }
  char& back() {
    FAULTMARK_ASSERT(size_ > 0, "Str: back of an empty text");
    return data_[size_ - 1];
  }
  char back() const {
    FAULTMARK_ASSERT(size_ > 0, "Str: back of an empty text");
    return data_[size_ - 1];
  }
  char front() const {
    FAULTMARK_ASSERT(size_ > 0, "Str: front of an empty text");
    return data_[0];
  }

  void reserve(std::size_t capacity) {
    if (capacity > cap_) grow_to(capacity);
  }
  void clear() {
    size_ = 0;
    if (data_ != nullptr) data_[0] = '\0';
  }
  void push_back(char c);
  void pop_back() {
    FAULTMARK_ASSERT(size_ > 0, "Str: pop_back of an empty text");
    data_[--size_] = '\0';
  }
  void resize(std::size_t count, char c = '\0') {
    if (count < size_) {
      size_ = count;
      data_[size_] = '\0';
    } else {
      append(count - size_, c);
    }
  }

  Str& append(const char* text, std::size_t count);
  Str& append(std::size_t count, char c);
  FAULTMARK_INLINE Str& append(StrView text) { return append(text.data(), text.size()); }
  FAULTMARK_INLINE Str& append(const char* text) { return append(text, std::strlen(text)); }
  FAULTMARK_INLINE Str& append(const Str& text) { return append(text.data_, text.size_); }
  Str& assign(const char* text, std::size_t count);
  FAULTMARK_INLINE Str& operator+=(char c) {
    push_back(c);
    return *this;
  }
  FAULTMARK_INLINE Str& operator+=(StrView text) { return append(text.data(), text.size()); }
  FAULTMARK_INLINE Str& operator+=(const char* text) { return append(text, std::strlen(text)); }
  FAULTMARK_INLINE Str& operator+=(const Str& text) { return append(text.data_, text.size_); }

  std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }
  std::size_t find(StrView text, std::size_t from = 0) const { return view().find(text, from); }
  std::size_t rfind(char c, std::size_t from = npos) const { return view().rfind(c, from); }
  Str substr(std::size_t from, std::size_t count = npos) const { return Str(view().substr(from, count)); }
  int compare(StrView other) const { return view().compare(other); }

 private:
  // Room for at least `more` further characters, geometrically.
  void grow_for(std::size_t more);
  void grow_to(std::size_t capacity);

  char* data_ = nullptr;  // null until the first character; then `cap_ + 1` bytes, NUL-terminated
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

bool operator==(const Str& a, const Str& b);
bool operator==(const Str& a, StrView b);
bool operator==(StrView a, const Str& b);
bool operator==(const Str& a, const char* b);
bool operator==(const char* a, const Str& b);
inline bool operator!=(const Str& a, const Str& b) { return !(a == b); }
inline bool operator!=(const Str& a, StrView b) { return !(a == b); }
inline bool operator!=(StrView a, const Str& b) { return !(b == a); }
inline bool operator!=(const Str& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const Str& b) { return !(b == a); }
inline bool operator<(const Str& a, const Str& b) { return a.view() < b.view(); }

Str operator+(const Str& a, const Str& b);
Str operator+(const Str& a, StrView b);
Str operator+(StrView a, const Str& b);
Str operator+(const Str& a, const char* b);
Str operator+(const char* a, const Str& b);
Str operator+(const Str& a, char b);
Str operator+(Str&& a, StrView b);
Str operator+(Str&& a, const Str& b);
Str operator+(Str&& a, const char* b);
Str operator+(Str&& a, char b);

}  // namespace faultmark
