// The memory of one derive call.
//
// Everything the core allocates while it answers one call (tokens, texts, parse trees, models,
// the answer) lives in one arena, opened by the C entry and handed over with the answer; nothing
// is freed on its own. So the core's containers have no destructors, and neither have the
// nodes, models and results built from them: a type with a trivial destructor costs no cleanup
// code in every function that holds one, which is most of what a C++ compiler would otherwise
// generate for this code, and freeing a whole parse is one walk over a few blocks.
//
// Allocations go to the arena of the innermost `ArenaScope` on the thread. Without a scope
// (tests, tools) they go to an arena that lasts as long as the thread. An object made inside a
// scope must not be used after the scope's arena is gone, and an array or a text grows only in
// the arena its room came from: one that has room from outside a scope and grows inside it would
// hold room that dies with that arena. The builds for tests check the second rule at every
// growth (base/check.hpp); the C entry makes all of its objects inside its own scope, and a
// template allocates nothing: its tokens view its source literal, since it outlives every call.
#pragma once

#include <cstddef>
#ifdef FAULTMARK_CHECKED
#include <cstdint>
#endif

#include "check.hpp"
#include "str_view.hpp"

namespace faultmark {

// Blocks of memory handed out front to back; what is allocated never moves.
class Arena {
 public:
  Arena() = default;
  Arena(Arena&& other) noexcept;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena& operator=(Arena&&) = delete;
  ~Arena();

  // Uninitialised room for `bytes` bytes, aligned for any object; throws std::bad_alloc when
  // there is none.
  void* allocate(std::size_t bytes);
  // A copy of `text` that lives as long as the arena; empty texts take no space.
  StrView keep(StrView text);
  // Bytes of all its blocks: what the arena holds from the system.
  std::size_t reserved() const { return reserved_; }

  // The largest block kept, when an arena is gone, for the next one (see arena.cpp): an arena
  // may start with a block of up to this size. Nothing is kept under the address sanitizer,
  // which should see any use of a dead arena's room.
  static constexpr std::size_t kept_limit = std::size_t{1} << 18;
#ifdef FAULTMARK_ADDRESS_SANITIZER
  static constexpr bool keeps_block = false;
#else
  static constexpr bool keeps_block = true;
#endif

 private:
  struct Block;
  // The payload of a new block of at least `bytes` bytes, linked in; a `regular` one (the
  // current block, whose free room is used) may be the kept block when that is large enough.
  char* new_block(std::size_t bytes, bool regular);
  // Puts `block` (or nothing) where the kept block is, atomically; returns what was there.
  static Block* swap_kept(Block* block);
  // Room for `bytes` bytes that the current block lacks: a block of their own (returned), or a
  // new current block (returned, and then `free_`).
  char* room(std::size_t bytes);
  // `bytes` bytes at a multiple of `align` (a power of two, at most the blocks' alignment).
  char* take(std::size_t bytes, std::size_t align);

  Block* blocks_ = nullptr;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_size_ = 0;
  std::size_t reserved_ = 0;
#ifdef FAULTMARK_CHECKED
  friend void* detail::checked_room(std::size_t bytes);
  friend bool detail::room_in_current_arena(const void* room);
  static std::uint64_t new_id();
  // Never reused, unlike an address: an arena made where a gone one was is another arena.
  std::uint64_t id_ = new_id();
#endif
};

// While alive, allocations on this thread go to `arena`. Scopes nest; the innermost wins.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena);
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;
  ~ArenaScope();

 private:
  Arena* outer_;
};

// The arena allocations go to on this thread now.
Arena& current_arena();

#ifdef FAULTMARK_ADDRESS_SANITIZER
// Marks the `bytes` bytes at `room`, arena room that an array or a text left behind when it
// grew, as unusable: a use through a pointer into the old room is then reported.
void leave_behind(const void* room, std::size_t bytes);
#endif

}  // namespace faultmark
