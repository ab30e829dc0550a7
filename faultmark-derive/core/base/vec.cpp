#include "base/vec.hpp"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/arena.hpp"

namespace faultmark::detail {

std::size_t vec_next_capacity(std::size_t capacity, std::size_t needed) {
  // Capacity 4 needing 5 gives 8; needing 20 gives 20.
  const std::size_t doubled = capacity < 4 ? 4 : 2 * capacity;
  return needed > doubled ? needed : doubled;
}

void* vec_allocate(std::size_t count, std::size_t size) {
  if (count > static_cast<std::size_t>(-1) / size) throw std::bad_alloc();
#ifdef FAULTMARK_CHECKED
  return checked_room(count * size);
#else
  return current_arena().allocate(count * size);
#endif
}

void* vec_reallocate(const void* data, std::size_t count, std::size_t capacity, std::size_t size) {
  FAULTMARK_ASSERT(room_in_current_arena(data), "an array grows only in the arena its room came from");
  void* grown = vec_allocate(capacity, size);
  if (count > 0) std::memcpy(grown, data, count * size);
#ifdef FAULTMARK_ADDRESS_SANITIZER
  // What a stale reference can point to: the elements. An array grows when it is full, mostly,
  // so that is most often all of its old room.
  if (count > 0) leave_behind(data, count * size);
#endif
  return grown;
}

#ifdef FAULTMARK_CHECKED
bool vec_holds(const void* data, std::size_t count, std::size_t size, const void* at) {
  // By address: whether two pointers point into the same array is not for `<` to ask.
  const auto base = reinterpret_cast<std::uintptr_t>(data);
  const auto where = reinterpret_cast<std::uintptr_t>(at);
  return where >= base && where - base < count * size;
}
#endif

void* vec_copy(const void* data, std::size_t count, std::size_t size) {
  void* copy = vec_allocate(count, size);
  // Unguarded, unlike the other copies, so `count` must be positive: `data` may be null for an
  // empty array.
  std::memcpy(copy, data, count * size);
  return copy;
}

void vec_copy_to(void* to, const void* data, std::size_t count, std::size_t size) {
  if (count > 0) std::memcpy(to, data, count * size);
}

VecRoom::VecRoom(VecRoom&& other) noexcept : data_(other.data_), size_(other.size_), cap_(other.cap_) {
  other.data_ = nullptr;
  other.size_ = other.cap_ = 0;
}

VecRoom::VecRoom(const VecRoom& other, std::size_t size) {
  if (size == 0 || other.size_ == 0) return;
  data_ = vec_copy(other.data_, other.size_, size);
  size_ = cap_ = other.size_;
}

void VecRoom::swap(VecRoom& other) noexcept {
  void* data = data_;
  const std::size_t count = size_;
  const std::size_t cap = cap_;
  data_ = other.data_;
  size_ = other.size_;
  cap_ = other.cap_;
  other.data_ = data;
  other.size_ = count;
  other.cap_ = cap;
}

void VecRoom::take(VecRoom& other) noexcept {
  VecRoom taken(static_cast<VecRoom&&>(other));
  swap(taken);
}

void VecRoom::grow_to(std::size_t capacity, std::size_t size) {
  data_ = vec_reallocate(data_, size_, capacity, size);
  cap_ = capacity;
}

void* VecRoom::add_slot(std::size_t size) {
  if (size_ == cap_) grow_to(vec_next_capacity(cap_, size_ + 1), size);
  return static_cast<char*>(data_) + size * size_++;
}

void VecRoom::add_bytes(const void* value, std::size_t size) {
  if (size_ == cap_) {
    // `value` may be an element: read it where the growth moves it. The old room stays readable
    // in the arena, but not to the address sanitizer, which marks it left behind.
    const auto base = reinterpret_cast<std::uintptr_t>(data_);
    const auto at = reinterpret_cast<std::uintptr_t>(value);
    const bool inside = data_ != nullptr && at >= base && at - base < size_ * size;
    grow_to(vec_next_capacity(cap_, size_ + 1), size);
    if (inside) value = static_cast<const char*>(data_) + (at - base);
  }
  std::memcpy(static_cast<char*>(data_) + size * size_++, value, size);
}

}  // namespace faultmark::detail
