// Checks of the containers' rules, in the builds made for the core's tests.
//
// The containers index without looking (a position past the end reads or overwrites whatever
// lies beside the room), and an array or a text takes new room from the thread's current arena,
// which must be the arena its room came from (see base/arena.hpp). Both rules are the callers'
// to keep, so a change that breaks one would go unnoticed until some later read of the damage,
// or never. Where FAULTMARK_CHECKED is defined (CMake defines it for the core and for all that
// use its headers; the build script never does) each rule is checked where it can break, and a
// broken one stops the program there, naming the rule: the test that broke it dies at the step
// itself. Elsewhere a check is an empty expression, so a user's derive pays neither for the
// checks nor, in any measurable way, for compiling them.
//
// The address sanitizer is detected here too: under it the arena marks the room it has not
// handed out, and the room that a growing array or text left behind, as unusable (see
// base/arena.cpp), so the sanitizer also reports what the checks cannot see, such as a write
// through a pointer into room that was left behind.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define FAULTMARK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAULTMARK_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef FAULTMARK_CHECKED

#include <cstddef>

namespace faultmark::detail {

// Prints the broken rule with its place and aborts: a broken rule is a fault of the core.
[[noreturn]] void check_failed(const char* rule, const char* file, int line);
// Room of `bytes` bytes for an array or a text in the current arena, marked with that arena.
void* checked_room(std::size_t bytes);
// Whether `room` (from `checked_room`) came from the current arena; true of null, no room yet.
bool room_in_current_arena(const void* room);

}  // namespace faultmark::detail

#define FAULTMARK_ASSERT(condition, rule) \
  ((condition) ? void(0) : ::faultmark::detail::check_failed(rule, __FILE__, __LINE__))

#else

#define FAULTMARK_ASSERT(condition, rule)

#endif
