#include "str.hpp"

#include <cstring>
#include <new>

#include "arena.hpp"
#include "move.hpp"

namespace faultmark {

void Str::grow_to(std::size_t capacity) {
  if (capacity >= static_cast<std::size_t>(-1) - 1) throw std::bad_alloc();
  char* grown = static_cast<char*>(current_arena().allocate(capacity + 1));
  if (data_ != nullptr) std::memcpy(grown, data_, size_);
  data_ = grown;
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
  // `text` may point into this text: growing leaves the old room in place, so it stays valid.
  if (count > cap_ - size_) grow_for(count);
  std::memmove(data_ + size_, text, count);
  size_ += count;
  data_[size_] = '\0';
  return *this;
}

Str& Str::assign(const char* text, std::size_t count) {
  // Not cleared first: `text` may be a part of this text, which a NUL in front would cut.
  size_ = 0;
  if (count == 0) clear();
  return append(text, count);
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
Str operator+(Str&& a, StrView b) { return move(a += b); }
Str operator+(Str&& a, const Str& b) { return move(a += b); }
Str operator+(Str&& a, const char* b) { return move(a += b); }
Str operator+(Str&& a, char b) { return move(a += b); }

}  // namespace faultmark
