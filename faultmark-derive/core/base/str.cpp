#include "str.hpp"

#include <cstdlib>
#include <new>

namespace faultmark {

Str::~Str() { std::free(data_); }

void Str::grow_to(std::size_t capacity) {
  if (capacity >= static_cast<std::size_t>(-1) - 1) throw std::bad_alloc();
  void* grown = std::realloc(data_, capacity + 1);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  cap_ = capacity;
  data_[size_] = '\0';
}

void Str::grow_for(std::size_t more) {
  const std::size_t needed = size_ + more;
  if (needed < size_) throw std::bad_alloc();
  const std::size_t doubled = cap_ < 15 ? 15 : 2 * cap_;
  grow_to(needed > doubled ? needed : doubled);
}

Str& Str::append(const char* text, std::size_t count) {
  if (count == 0) return *this;
  if (count > cap_ - size_) {
    // `text` may point into this text: keep its offset across the move.
    const bool inside = data_ != nullptr && text >= data_ && text < data_ + size_;
    const std::size_t offset = inside ? static_cast<std::size_t>(text - data_) : 0;
    grow_for(count);
    if (inside) text = data_ + offset;
  }
  std::memmove(data_ + size_, text, count);
  size_ += count;
  data_[size_] = '\0';
  return *this;
}

Str& Str::append(std::size_t count, char c) {
  if (count == 0) return *this;
  if (count > cap_ - size_) grow_for(count);
  std::memset(data_ + size_, c, count);
  size_ += count;
  data_[size_] = '\0';
  return *this;
}

Str operator+(const Str& a, const Str& b) {
  Str out(a);
  out += b;
  return out;
}
Str operator+(const Str& a, StrView b) {
  Str out(a);
  out += b;
  return out;
}
Str operator+(StrView a, const Str& b) {
  Str out;
  out.reserve(a.size() + b.size());
  out += a;
  return out += b;
}
Str operator+(const Str& a, const char* b) {
  Str out(a);
  out += b;
  return out;
}
Str operator+(const char* a, const Str& b) { return StrView(a) + b; }
Str operator+(const Str& a, char b) {
  Str out(a);
  out += b;
  return out;
}
Str operator+(Str&& a, StrView b) { return static_cast<Str&&>(a += b); }
Str operator+(Str&& a, const Str& b) { return static_cast<Str&&>(a += b); }
Str operator+(Str&& a, const char* b) { return static_cast<Str&&>(a += b); }
Str operator+(Str&& a, char b) { return static_cast<Str&&>(a += b); }

}  // namespace faultmark
