/*
 * Storage steps shared by arrays of every element type, working on bytes from counts and element
 * sizes. Room comes from the current arena, and growing copies into a new block without touching
 * the old one.
 */
#include "base/vec.hpp"

#include <cstring>
#include <new>

#include "base/arena.hpp"
#include "base/error.hpp"

namespace faultmark::detail {

std::size_t vec_next_capacity(std::size_t capacity, std::size_t needed) {
  // Capacity 4 needing 5 gives 8; needing 20 gives 20.
  const std::size_t doubled = capacity < 4 ? 4 : 2 * capacity;
  return needed > doubled ? needed : doubled;
}

void* vec_allocate(std::size_t count, std::size_t size) {
  // Dividing avoids overflow in the product; `size` must not be zero.
  if (count > static_cast<std::size_t>(-1) / size) throw std::bad_alloc();
  return current_arena().allocate(count * size);
}

void* vec_reallocate(const void* data, std::size_t count, std::size_t capacity, std::size_t size) {
  void* grown = vec_allocate(capacity, size);
  if (count > 0) std::memcpy(grown, data, count * size);
  return grown;
}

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

// A broken invariant of ours, which the C boundary reports as an internal error.
void vec_out_of_range() { throw InternalError{"Vec::at: position past the end"}; }

}  // namespace faultmark::detail
