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
// block kept, most calls take no new memory at all. The kept block is swapped in and out
// atomically. Under the address sanitizer nothing is kept, so that it still sees any use of a
// dead arena's room.
//
// The sanitizer sees a block as one allocation of the system's, all of it valid, so by itself it
// would miss a write past an array's room into its neighbour, or through a pointer into the
// room that an array left behind when it grew: both land in valid memory of a live block. So
// under the sanitizer a block is marked unusable ("poisoned") when it is made, each allocation
// marks usable only the bytes asked for, followed by a red zone that stays poisoned, and the
// containers give back the room they leave behind (`leave_behind`). Every allocation then starts
// on a shadow granule of the sanitizer (8 bytes), so that marking one usable never marks the
// end of its neighbour's red zone as well. None of this is compiled without the sanitizer.
//
// In the builds for tests (FAULTMARK_CHECKED), the room of an array or a text follows a header
// that names its arena by an id (`checked_room`), and growing compares that with the current
// arena, which checks the rule of base/arena.hpp wherever it can break.
#include "arena.hpp"

#include <cstdint>
#include <cstring>
#include <new>
#ifdef FAULTMARK_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
#ifdef FAULTMARK_CHECKED
#include <atomic>
#include <cstdio>
#include <cstdlib>
#endif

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

#ifdef FAULTMARK_ADDRESS_SANITIZER
// Poisoned bytes after every allocation, and the granule every allocation starts on.
constexpr std::size_t red_zone = 16;
constexpr std::size_t granule = 8;

// `bytes` and the red zone after them.
std::size_t with_red_zone(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(-1) - red_zone) throw std::bad_alloc();
  return bytes + red_zone;
}

// The room at `at`, of which the first `bytes` bytes are handed out.
char* handed_out(char* at, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
  return at;
}
#endif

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
  return static_cast<Block*>(__atomic_exchange_n(&kept_block, static_cast<void*>(block), __ATOMIC_ACQ_REL));
#endif
}

Arena::Arena(Arena&& other) noexcept
    : blocks_(other.blocks_),
      free_(other.free_),
      left_(other.left_),
      next_size_(other.next_size_),
      reserved_(other.reserved_) {
  other.blocks_ = nullptr;
  other.free_ = nullptr;
  other.left_ = 0;
  other.next_size_ = 0;
  other.reserved_ = 0;
#ifdef FAULTMARK_CHECKED
  // The id goes with the room: what has room in `other` may grow here, and none of it may grow
  // in what `other` is now, a new and empty arena.
  id_ = other.id_;
  other.id_ = new_id();
#endif
}

Arena::~Arena() {
  Block* largest = nullptr;
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    if (keeps_block && blocks_->size <= kept_limit && (largest == nullptr || blocks_->size > largest->size)) {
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
#ifdef FAULTMARK_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(block + 1, bytes);
#endif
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

void* Arena::allocate(std::size_t bytes) {
#ifdef FAULTMARK_ADDRESS_SANITIZER
  return handed_out(take(with_red_zone(bytes), alignment), bytes);
#else
  return take(bytes == 0 ? 1 : bytes, alignment);
#endif
}

StrView Arena::keep(StrView text) {
  if (text.empty()) return {};
#ifdef FAULTMARK_ADDRESS_SANITIZER
  char* at = handed_out(take(with_red_zone(text.size()), granule), text.size());
#else
  char* at = take(text.size(), 1);
#endif
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

ArenaScope::ArenaScope(Arena& arena) : outer_(current) { current = &arena; }

ArenaScope::~ArenaScope() { current = outer_; }

Arena& current_arena() { return current != nullptr ? *current : fallback(); }

#ifdef FAULTMARK_ADDRESS_SANITIZER
void leave_behind(const void* room, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(room, bytes); }
#endif

#ifdef FAULTMARK_CHECKED
std::uint64_t Arena::new_id() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

namespace detail {

void check_failed(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "faultmark: %s:%d: broken rule: %s\n", file, line, rule);
  std::abort();
}

// The room is preceded by a header of `alignment` bytes, so that it stays aligned, which begins
// with the arena's id; under the sanitizer the rest of the header stays poisoned, so that a write
// just before the room is still reported.
void* checked_room(std::size_t bytes) {
  Arena& arena = current_arena();
  if (bytes > static_cast<std::size_t>(-1) - alignment) throw std::bad_alloc();
  char* header = static_cast<char*>(arena.allocate(alignment + bytes));
  std::memcpy(header, &arena.id_, sizeof arena.id_);
#ifdef FAULTMARK_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(header + sizeof arena.id_, alignment - sizeof arena.id_);
#endif
  return header + alignment;
}

bool room_in_current_arena(const void* room) {
  if (room == nullptr) return true;
  std::uint64_t id = 0;
  std::memcpy(&id, static_cast<const char*>(room) - alignment, sizeof id);
  return id == current_arena().id_;
}

}  // namespace detail
#endif

}  // namespace faultmark
