// The arena's blocks.
//
// Regular blocks double in size up to a megabyte, so small allocations cost few block
// allocations; a request of a quarter of a block or more gets a block of its own size, so an
// array that grows geometrically leaves behind no more than it holds. The thread's fallback arena
// is made only when something is allocated outside any scope, so the derive entry, which always
// opens a scope, never registers a thread-exit destructor inside the compiler's threads.
//
// One block outlives its arena: the largest (of at most `kept_limit` bytes), kept for the next
// arena of any thread, which takes it as its first regular block. An arena per call that took
// all its memory from the C library and gave it all back would have the library shrink and
// regrow its heap on every call, and the kernel hand out fresh zeroed pages each time; with one
// block kept, most calls take no new memory at all. The kept block is swapped in and out atomically. Under the address
// sanitizer nothing is kept, so that it still sees any use of a dead arena's room.
#include "arena.hpp"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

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
  std::size_t size;  // of the room after the header
};

namespace {

// The kept block (an Arena::Block), or null.
void* kept_block = nullptr;

}  // namespace

Arena::Block* Arena::swap_kept(Block* block) {
#if defined(_MSC_VER) && !defined(__clang__)
  return static_cast<Block*>(_InterlockedExchangePointer(&kept_block, block));
#else
  return static_cast<Block*>(
      __atomic_exchange_n(&kept_block, static_cast<void*>(block), __ATOMIC_ACQ_REL));
#endif
}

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
  Block* largest = nullptr;
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    if (keeps_block && blocks_->size <= kept_limit &&
        (largest == nullptr || blocks_->size > largest->size)) {
      if (largest != nullptr) ::operator delete(largest);
      largest = blocks_;
    } else {
      ::operator delete(blocks_);
    }
    blocks_ = next;
  }
  if (largest != nullptr) {
    // Keep the larger of this block and the one kept before.
    Block* other = swap_kept(largest);
    if (other != nullptr && other->size > largest->size) other = swap_kept(other);
    if (other != nullptr) ::operator delete(other);
  }
}

char* Arena::new_block(std::size_t bytes, bool regular) {
  Block* block = nullptr;
  if (keeps_block && regular) {
    block = swap_kept(nullptr);
    if (block != nullptr && block->size < bytes) {
      block = swap_kept(block);  // too small: put back (whatever another thread put there goes)
      if (block != nullptr) ::operator delete(block);
      block = nullptr;
    }
  }
  if (block == nullptr) {
    if (bytes > static_cast<std::size_t>(-1) - sizeof(Block)) throw std::bad_alloc();
    block = static_cast<Block*>(::operator new(sizeof(Block) + bytes));
    block->size = bytes;
  }
  block->next = blocks_;
  blocks_ = block;
  reserved_ += block->size;
  return reinterpret_cast<char*>(block + 1);
}

char* Arena::room(std::size_t bytes) {
  const std::size_t regular = next_size_ == 0 ? first_block : next_size_;
  // A large request (an array's new room, mostly) gets a block of its own size, and the current
  // block keeps its free room for the small ones: so the arena holds about what was asked for.
  if (bytes >= regular / 4) return new_block(bytes, false);
  free_ = new_block(regular, true);
  // A kept block may be larger than asked for; the next one doubles what this one is.
  left_ = blocks_->size;
  if (left_ < largest_block) next_size_ = 2 * left_ < largest_block ? 2 * left_ : largest_block;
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
