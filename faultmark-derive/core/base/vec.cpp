#include "base/vec.hpp"

#include <cstring>
#include <new>
#ifdef FAULTMARK_CHECKED
#include <cstdint>
#endif

#include "base/arena.hpp"

namespace faultmark::detail {

std::size_t vec_next_capacity(std::size_t capacity, std::size_t needed) {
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
  std::memcpy(copy, data, count * size);
  return copy;
}

void vec_copy_to(void* to, const void* data, std::size_t count, std::size_t size) {
  if (count > 0) std::memcpy(to, data, count * size);
}

}  // namespace faultmark::detail
