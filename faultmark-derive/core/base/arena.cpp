// The arena's blocks.
//
// Blocks double in size, so allocating n bytes costs O(n) and O(log n) block allocations; a
// request larger than the next block gets a block of its own size. The thread's fallback arena
// is made only when something is allocated outside any scope, so the derive entry, which always
// opens a scope, never registers a thread-exit destructor inside the compiler's threads.
#include "arena.hpp"

#include <cstdint>
#include <cstring>
#include <new>

namespace faultmark {

namespace {

constexpr std::size_t first_block = 4096;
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
      next_size_(other.next_size_) {
  other.blocks_ = nullptr;
  other.free_ = nullptr;
  other.left_ = 0;
  other.next_size_ = 0;
}

Arena::~Arena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void Arena::grow(std::size_t bytes) {
  std::size_t size = next_size_ == 0 ? first_block : next_size_;
  if (size < bytes) size = bytes;
  if (size > static_cast<std::size_t>(-1) - sizeof(Block)) throw std::bad_alloc();
  Block* block = static_cast<Block*>(::operator new(sizeof(Block) + size));
  block->next = blocks_;
  blocks_ = block;
  free_ = reinterpret_cast<char*>(block + 1);
  left_ = size;
  next_size_ = 2 * size;
}

void* Arena::allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(free_) & (alignment - 1);
  const std::size_t pad = misalign == 0 ? 0 : alignment - misalign;
  if (left_ < pad || left_ - pad < bytes) {
    grow(bytes);  // a fresh block starts aligned
  } else {
    free_ += pad;
    left_ -= pad;
  }
  char* at = free_;
  free_ += bytes;
  left_ -= bytes;
  return at;
}

StrView Arena::keep(StrView text) {
  if (text.empty()) return {};
  if (text.size() > left_) grow(text.size());
  char* at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {at, text.size()};
}

ArenaScope::ArenaScope(Arena& arena) : outer_(current) { current = &arena; }

ArenaScope::~ArenaScope() { current = outer_; }

Arena& current_arena() { return current != nullptr ? *current : fallback(); }

}  // namespace faultmark
