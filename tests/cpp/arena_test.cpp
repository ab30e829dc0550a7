// The call's arena and the containers that live in it: room is aligned and never moves, growing
// an array or a text one element at a time holds memory linear in the result (nothing is freed
// on its own, so a growth path that asked for exact room each time would hold a quadratic
// amount), copies are deep, and a template built during a call keeps nothing in the call's
// arena. An array or a text grows only in the arena its room came from, which the builds for
// tests check. Under the address sanitizer the arena's room is valid only where it has been handed
// out and is still in use: a write past an array's room, through a pointer into the room an array
// or a text left behind when it grew, or into a dead arena, fails the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/arena.hpp"
#include "base/str.hpp"
#include "base/vec.hpp"
#include "quote/quote.hpp"
#include "support/fixture.hpp"

namespace fm = faultmark;

namespace {

TEST(Arena, RoomIsAlignedDisjointAndSurvivesAMove) {
  fm::Arena arena;
  struct Piece {
    unsigned char* at;
    std::size_t size;
  };
  std::vector<Piece> pieces;
  for (std::size_t n : {1u, 3u, 16u, 4095u, 5000u, 1u, 70000u, 8u, 0u, 200000u, 24u}) {
    auto* at = static_cast<unsigned char*>(arena.allocate(n));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t), 0u) << n;
    std::memset(at, static_cast<int>(pieces.size()), n);
    pieces.push_back({at, n});
    arena.keep("an unaligned text in between");
  }
  fm::Arena moved(std::move(arena));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t k = 0; k < pieces[i].size; ++k) ASSERT_EQ(pieces[i].at[k], i) << i;
  }
  EXPECT_EQ(arena.reserved(), 0u);
  EXPECT_NE(arena.allocate(8), nullptr);  // a moved-from arena is empty, not broken
}

// Each way of growing by one, 20,000 times: the arena may hold a small multiple of the final
// size (the geometric growth leaves its old room behind), never the sum of all sizes; besides
// that, it may have started with the block a gone arena left for it.
TEST(Arena, GrowingOneAtATimeHoldsMemoryLinearInTheResult) {
  constexpr std::size_t n = 20000;
  const auto bounded = [](const fm::Arena& arena, std::size_t final_bytes) {
    return arena.reserved() <= 8 * final_bytes + 65536 + fm::Arena::kept_limit;
  };
  {
    fm::Arena arena;
    fm::ArenaScope scope(arena);
    fm::Vec<std::uint16_t> v;
    for (std::size_t i = 0; i < n; ++i) v.resize(i + 1, 0);
    EXPECT_TRUE(bounded(arena, n * sizeof(std::uint16_t))) << arena.reserved();
  }
  {
    fm::Arena arena;
    fm::ArenaScope scope(arena);
    fm::Vec<fm::Str> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back("");
    EXPECT_TRUE(bounded(arena, n * sizeof(fm::Str))) << arena.reserved();
  }
  {
    fm::Arena arena;
    fm::ArenaScope scope(arena);
    fm::Str s;
    for (std::size_t i = 0; i < n; ++i) s.push_back('x');
    for (std::size_t i = 0; i < n; ++i) s.append("y", 1);
    EXPECT_TRUE(bounded(arena, 2 * n)) << arena.reserved();
  }
  {
    fm::Arena arena;
    fm::ArenaScope scope(arena);
    fm::tok::TokenStream stream;
    for (std::size_t i = 0; i < n; ++i) stream.push_punct(',', fm::tok::Spacing::Alone, 0);
    EXPECT_TRUE(bounded(arena, n * sizeof(fm::tok::Token))) << arena.reserved();
  }
}

// A gone arena leaves its largest block to the next one, which makes it its first block: a call
// that needs no more room than that takes nothing from the system. Under the address sanitizer
// nothing is kept, so that a use of a dead arena's room is still caught.
TEST(Arena, AGoneArenaLeavesItsLargestBlockToTheNext) {
  if (!fm::Arena::keeps_block) GTEST_SKIP() << "nothing is kept under the address sanitizer";
  std::vector<void*> earlier;
  {
    fm::Arena gone;
    for (int i = 0; i < 200; ++i) earlier.push_back(gone.allocate(1000));  // 200 KB in doubling blocks
  }
  fm::Arena next;
  void* first = next.allocate(100);
  EXPECT_NE(std::find(earlier.begin(), earlier.end(), first), earlier.end());
  EXPECT_GE(next.reserved(), std::size_t{64} * 1024);
  EXPECT_LE(next.reserved(), fm::Arena::kept_limit);
  // The block is taken, not shared: another arena now gets memory outside it (which may be
  // memory that the gone arena gave back: the C library reuses what is freed).
  fm::Arena other;
  const auto kept = reinterpret_cast<std::uintptr_t>(first);
  const auto fresh = reinterpret_cast<std::uintptr_t>(other.allocate(100));
  EXPECT_FALSE(fresh >= kept && fresh - kept < next.reserved());
}

TEST(Arena, CopiesAreDeepAndMovesEmptyTheSource) {
  fm::Arena arena;
  fm::ArenaScope scope(arena);
  fm::Vec<fm::Str> a{"one", "two"};
  fm::Vec<fm::Str> b = a;
  b[0] += "!";
  b.push_back("three");
  EXPECT_EQ(a[0], "one");
  EXPECT_EQ(a.size(), 2u);
  fm::Vec<fm::Str> c = std::move(b);
  EXPECT_TRUE(b.empty());
  b.push_back("fresh");  // the moved-from array gets room of its own
  EXPECT_EQ(c[0], "one!");
  EXPECT_EQ(c.size(), 3u);
  EXPECT_EQ(b[0], "fresh");
}

// Growing moves elements bytewise: an element that owns arrays and texts of its own comes through
// every growth with all it holds, including the growths while an element is being made from one
// that the array itself holds.
TEST(Arena, GrowingKeepsWhatEachElementOwns) {
  fm::Arena arena;
  fm::ArenaScope scope(arena);
  struct Node {
    fm::Str name;
    fm::Vec<fm::Str> parts;
  };
  fm::Vec<Node> nodes;
  for (std::size_t i = 0; i < 300; ++i) {
    Node& node = nodes.emplace_back();
    node.name = fm::Str("n") + std::to_string(i).c_str();
    for (std::size_t k = 0; k <= i % 5; ++k) node.parts.push_back(node.name);
  }
  for (std::size_t i = 0; i < 300; ++i) nodes.push_back(nodes[i]);  // the source is an element
  ASSERT_EQ(nodes.size(), 600u);
  for (std::size_t i = 0; i < 600; ++i) {
    const std::string name = "n" + std::to_string(i % 300);
    ASSERT_EQ(nodes[i].name, name.c_str()) << i;
    ASSERT_EQ(nodes[i].parts.size(), i % 300 % 5 + 1) << i;
    for (const fm::Str& part : nodes[i].parts) ASSERT_EQ(part, name.c_str()) << i;
  }
  nodes[0].parts[0] += "!";  // the copies are deep
  EXPECT_EQ(nodes[300].parts[0], "n0");
}

// A template is a static made on first use, which is inside some call; what it is made of must
// outlive that call's arena.
TEST(Arena, ATemplateBuiltDuringACallOutlivesTheCall) {
  const fm::quote::Template* made = nullptr;
  {
    fm::Arena call;
    fm::ArenaScope scope(call);
    static const fm::quote::Template tmpl("impl $trait for $ty { fn name() -> &'static str { x } }");
    made = &tmpl;
  }
  const Fixture trait = lex_fixture("Display");
  const Fixture ty = lex_fixture("S<T>");
  fm::tok::TokenStream out;
  made->emit(out, fm::tok::call_site, {{"trait", trait.tokens}, {"ty", ty.tokens}});
  EXPECT_EQ(fm::tok::to_text(out), "impl Display for S < T > { fn name ( ) -> & 'static str { x } }");
}

// Growth in the arena that the room came from, however the arrays and texts were made and moved.
TEST(Arena, GrowingInTheArenaOfTheRoomIsAllowed) {
  fm::Vec<int> outside{1, 2};  // room from the thread's arena
  fm::Vec<int> empty;          // no room yet
  fm::Str text = "outside";
  fm::Arena call;
  {
    fm::ArenaScope scope(call);
    fm::Vec<int> made_here;
    for (int i = 0; i < 100; ++i) made_here.push_back(i);
    for (int i = 0; i < 100; ++i) empty.push_back(i);  // its first room comes from here
    fm::Vec<int> copy = outside;                       // new room, from here
    copy.resize(50, 7);
    fm::Vec<int> taken = std::move(outside);  // room from outside, growing only outside
    outside.reserve(64);                      // moved from: no room, so any arena will do
    {
      fm::ArenaScope nested(call);  // the same arena again
      made_here.resize(1000, 0);
    }
    outside = std::move(taken);
  }
  outside.resize(1000, 3);  // the scope is closed: the thread's arena again
  text.append(100, '!');
  EXPECT_EQ(outside.size(), 1000u);
  EXPECT_EQ(empty.size(), 100u);
  EXPECT_EQ(text.size(), 107u);
  // The call's arena handed over: what has room there may grow where the arena went.
  fm::Vec<int> answer;
  {
    fm::ArenaScope scope(call);
    answer.push_back(1);
  }
  fm::Arena owner(std::move(call));
  fm::ArenaScope scope(owner);
  answer.resize(100, 2);
  EXPECT_EQ(answer.back(), 2);
}

// Growth in an arena other than the room's: the new room would die with an arena that the array
// or text may outlive. The builds for tests stop the program at the growth.
TEST(ArenaDeathTest, GrowingInAnotherArenaThanTheRoomsStopsTheProgram) {
#ifndef FAULTMARK_CHECKED
  GTEST_SKIP() << "growth is checked only in the builds for tests (FAULTMARK_CHECKED)";
#else
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"an array with room from outside any scope, inside one",
       [] {
         fm::Vec<int> v{1};
         fm::Arena call;
         fm::ArenaScope scope(call);
         v.reserve(100);
       }},
      {"a text with room from outside any scope, inside one",
       [] {
         fm::Str s = "outside";
         fm::Arena call;
         fm::ArenaScope scope(call);
         s.append(100, 'x');
       }},
      {"an array in a nested scope of another arena",
       [] {
         fm::Arena outer;
         fm::Arena inner;
         fm::ArenaScope scope(outer);
         fm::Vec<int> v{1};
         fm::ArenaScope nested(inner);
         v.resize(100, 0);
       }},
      {"an array after its scope closed",
       [] {
         fm::Arena call;
         fm::Vec<int> v;
         {
           fm::ArenaScope scope(call);
           v.push_back(1);
         }
         v.resize(100, 0);
       }},
      {"an array copied over inside a scope",
       [] {
         fm::Vec<int> v{1};
         fm::Arena call;
         fm::ArenaScope scope(call);
         const fm::Vec<int> more{1, 2, 3};
         v = more;
       }},
      {"an array in the arena its own arena moved out of",
       [] {
         fm::Arena call;
         fm::ArenaScope scope(call);
         fm::Vec<int> v{1};
         fm::Arena owner(std::move(call));
         v.resize(100, 0);  // `call`, current still, is a new, empty arena now
       }},
      {"an array on a thread other than its room's, outside any scope",
       [] {
         static fm::Vec<int> v{1};
         std::thread([] { v.resize(100, 0); }).join();
       }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(c.run(), "grows only in the arena its room came from") << c.name;
  }
#endif
}

#ifdef FAULTMARK_ADDRESS_SANITIZER
// Stores through `at` as a stale pointer would; volatile, so that the store is made.
void poke(void* at) { *static_cast<volatile char*>(at) = 7; }
#endif

// The arena's room is valid for the sanitizer only where it is handed out and still in use; these
// slips land in live blocks, which the sanitizer alone would take for valid memory.
TEST(ArenaDeathTest, TheSanitizerSeesRoomThatIsNotInUse) {
#ifndef FAULTMARK_ADDRESS_SANITIZER
  GTEST_SKIP() << "the arena marks its unused room only under the address sanitizer";
#else
  struct Case {
    const char* name;
    void (*run)();
    const char* report;
  };
  const Case cases[] = {
      {"a write through an element's reference after its array grew",
       [] {
         fm::Vec<int> v{1, 2, 3, 4};
         int& first = v[0];
         v.push_back(5);
         poke(&first);
       },
       "use-after-poison"},
      {"a write one past an array's room into its neighbour",
       [] {
         fm::Vec<int> v;
         v.reserve(4);
         fm::Vec<int> neighbour{1, 2, 3, 4};
         poke(v.data() + v.capacity());
       },
       "use-after-poison"},
      {"a write through a pointer into a text after it grew",
       [] {
         fm::Str s = "short";
         char* at = s.begin();
         s.append(100, 'x');
         poke(at);
       },
       "use-after-poison"},
      {"a write one past a text's terminating NUL",
       [] {
         fm::Str s(15, 'x');
         poke(s.begin() + s.size() + 1);
       },
       "use-after-poison"},
      {"a write just past an allocation",
       [] {
         fm::Arena arena;
         char* at = static_cast<char*>(arena.allocate(24));
         arena.allocate(24);
         poke(at + 24);
       },
       "use-after-poison"},
      {"a write into the room the arena has not handed out yet",
       [] {
         fm::Arena arena;
         char* at = static_cast<char*>(arena.allocate(24));
         poke(at + 200);
       },
       "use-after-poison"},
      {"a read of a dead arena's room",
       [] {
         const char* at;
         {
           fm::Arena arena;
           at = arena.keep("gone").data();
         }
         std::exit(*static_cast<const volatile char*>(at));
       },
       "heap-use-after-free"},
  };
  for (const Case& c : cases) EXPECT_DEATH(c.run(), c.report) << c.name;
#endif
}

}  // namespace
