/*
 * Copying constructors, assignment from characters and concatenation come down to the append
 * overloads, which call grow_for when the characters do not fit; it picks a capacity and grow_to
 * takes the room and copies the old characters over. Between calls size_ never exceeds cap_, and
 * nothing here frees room.
 */
#include "str.hpp"

#include <cstdint>
#include <cstring>
#include <new>

#include "arena.hpp"
#include "move.hpp"

namespace faultmark {

Str::Str(const char* text) { append(text, std::strlen(text)); }
Str::Str(StrView text) { append(text.data(), text.size()); }
Str::Str(const Str& other) { append(other.data_, other.size_); }
Str::Str(Str&& other) noexcept : data_(other.data_), size_(other.size_), cap_(other.cap_) {
  other.data_ = nullptr;
  other.size_ = other.cap_ = 0;
}

Str& Str::operator=(const Str& other) {
  if (this != &other) assign(other.data(), other.size_);
  return *this;
}

Str& Str::operator=(Str&& other) noexcept {
  // Self-move is harmless: `taken` holds the contents while this text is empty, and the swap puts
  // them back.
  Str taken(move(other));
  swap(taken);
  return *this;
}

void Str::swap(Str& other) noexcept {
  char* d = data_;
  data_ = other.data_;
  other.data_ = d;
  std::size_t n = size_;
  size_ = other.size_;
  other.size_ = n;
  n = cap_;
  cap_ = other.cap_;
  other.cap_ = n;
}

void Str::push_back(char c) {
  if (size_ == cap_) grow_for(1);
  data_[size_++] = c;
  data_[size_] = '\0';
}

bool operator==(const Str& a, const Str& b) { return a.view() == b.view(); }
bool operator==(const Str& a, StrView b) { return a.view() == b; }
bool operator==(StrView a, const Str& b) { return a == b.view(); }
bool operator==(const Str& a, const char* b) { return a.view() == StrView(b); }
bool operator==(const char* a, const Str& b) { return StrView(a) == b.view(); }

void Str::grow_to(std::size_t capacity) {
  FAULTMARK_ASSERT(detail::room_in_current_arena(data_), "a text grows only in the arena its room came from");
  // Keeps `capacity + 1`, the extra byte being the NUL's, from wrapping to a tiny request.
  if (capacity >= static_cast<std::size_t>(-1) - 1) throw std::bad_alloc();
#ifdef FAULTMARK_CHECKED
  char* grown = static_cast<char*>(detail::checked_room(capacity + 1));
#else
  char* grown = static_cast<char*>(current_arena().allocate(capacity + 1));
#endif
  if (data_ != nullptr) {
    std::memcpy(grown, data_, size_);
#ifdef FAULTMARK_ADDRESS_SANITIZER
    leave_behind(data_, cap_ + 1);
#endif
  }
  data_ = grown;
  cap_ = capacity;
  // Only size_ characters were copied, without their NUL, so it is written afresh.
  data_[size_] = '\0';
}

void Str::grow_for(std::size_t more) {
  const std::size_t needed = size_ + more;
  if (needed < size_) throw std::bad_alloc();
  // From no room, one character gives 15 (16 bytes with the NUL); a full 15 gives 30; 40 more on a
  // full 15 give 55, as the need exceeds the doubling.
  const std::size_t doubled = cap_ < 15 ? 15 : 2 * cap_;
  grow_to(needed > doubled ? needed : doubled);
}

Str& Str::append(const char* text, std::size_t count) {
  if (count == 0) return *this;
  if (count > cap_ - size_) {
    // `text` may be a part of this text, whose room is left behind: then it is read from the
    // new room. By address, since `<` cannot tell whether a pointer points into an array; one
    // before the room wraps around to a large offset.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(data_);
    const bool own = data_ != nullptr && offset < size_;
    grow_for(count);
    // With a full room of 15, appending 4 characters from position 5 grows to 30, then reads
    // position 5 of the new room, where grow_to copied them.
    if (own) text = data_ + offset;
  }
  // memmove, since assign can pass an overlapping source: assigning 3 characters from position 2
  // of `abcde` slides `cde` over the front.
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
// `+=` gives an lvalue reference, so without the move the result would be a deep copy; with it `a`
// hands over its room and is left empty.
Str operator+(Str&& a, StrView b) { return move(a += b); }
Str operator+(Str&& a, const Str& b) { return move(a += b); }
Str operator+(Str&& a, const char* b) { return move(a += b); }
Str operator+(Str&& a, char b) { return move(a += b); }

}  // namespace faultmark
