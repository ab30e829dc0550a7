// The arena's blocks.
//
// Regular blocks double in size up to a megabyte, so small allocations cost few block
// allocations; a request of a quarter of a block or more gets a block of its own size, so an
// array that grows geometrically leaves behind no more than it holds. The thread's fallback arena
// is made only when something is allocated outside any scope, so the derive entry, which always
// opens a scope, never registers a thread-exit destructor inside the compiler's threads.
#include "arena.hpp"

#include <cstdint>
#include <cstring>
#include <new>

namespace faultmark {

namespace {

constexpr std::size_t first_block = 4096;
// Regular blocks double up to this size; larger requests have blocks of their own anyway.
constexpr std::size_t largest_block = std::size_t{1} << 20;
// Every allocation starts at a multiple of this, enough for any object the core makes.
constexpr std::size_t alignment = alignof(std::max_align_t);

thread_local Arena* current = nullptr;

Arena& fallback() {
  thread_local Arena arena;
  return arena;
}

}  // namespace

struct alignas(alignof(std::max_align_t)) Arena::Block {
  Block* next;
};

Arena::Arena(Arena&& other) noexcept
    : blocks_(other.blocks_), free_(other.free_), left_(other.left_),
      next_size_(other.next_size_), reserved_(other.reserved_) {
  other.blocks_ = nullptr;
  other.free_ = nullptr;
  other.left_ = 0;
  other.next_size_ = 0;
  other.reserved_ = 0;
}

Arena::~Arena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

char* Arena::new_block(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(-1) - sizeof(Block)) throw std::bad_alloc();
  Block* block = static_cast<Block*>(::operator new(sizeof(Block) + bytes));
  block->next = blocks_;
  blocks_ = block;
  reserved_ += bytes;
  return reinterpret_cast<char*>(block + 1);
}

char* Arena::room(std::size_t bytes) {
  const std::size_t regular = next_size_ == 0 ? first_block : next_size_;
  // A large request (an array's new room, mostly) gets a block of its own size, and the current
  // block keeps its free room for the small ones: so the arena holds about what was asked for.
  if (bytes >= regular / 4) return new_block(bytes);
  free_ = new_block(regular);
  left_ = regular;
  if (regular < largest_block) next_size_ = 2 * regular;
  return free_;
}

char* Arena::take(std::size_t bytes, std::size_t align) {
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(free_) & (align - 1);
  const std::size_t pad = misalign == 0 ? 0 : align - misalign;
  if (left_ < pad || left_ - pad < bytes) {
    char* at = room(bytes);  // a block starts aligned
    if (at != free_) return at;
  } else {
    free_ += pad;
    left_ -= pad;
  }
  char* at = free_;
  free_ += bytes;
  left_ -= bytes;
  return at;
}

void* Arena::allocate(std::size_t bytes) { return take(bytes == 0 ? 1 : bytes, alignment); }

StrView Arena::keep(StrView text) {
  if (text.empty()) return {};
  char* at = take(text.size(), 1);
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

ArenaScope::ArenaScope(Arena& arena) : outer_(current) { current = &arena; }

ArenaScope::~ArenaScope() { current = outer_; }

Arena& current_arena() { return current != nullptr ? *current : fallback(); }

}  // namespace faultmark
