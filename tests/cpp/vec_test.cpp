// The core's array beyond plain appends: inserts anywhere keep both runs in order, with the
// array full (so that it grows) or with room; a value appended or inserted may be one of the
// array's own elements, also when the array grows for it and leaves its old room behind (which
// the sanitizer build makes unusable, so that a read of it fails there); and in the builds for
// tests a position outside the array, or a range of its own inserted, stops the program. Each
// case runs with a trivially copyable element and with one that owns room of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/str.hpp"
#include "base/vec.hpp"
#include "support/fixture.hpp"
#include "support/vec_erase.hpp"

namespace fm = faultmark;

namespace {

// The element numbered `i`, and the text that stands for an element in the expected lists.
template <class T>
T element(int i);
template <>
int element<int>(int i) {
  return i;
}
template <>
fm::Str element<fm::Str>(int i) {
  return fm::Str("s") + std::to_string(i).c_str();
}
std::string model(int v) { return std::to_string(v); }
std::string model(const fm::Str& v) { return std::string(v); }

// `size` elements 0, 1, ...; exactly full when `full`, else with room for 64 more.
template <class T>
fm::Vec<T> filled(std::size_t size, bool full) {
  fm::Vec<T> v;
  v.reserve(full ? size : size + 64);
  for (std::size_t i = 0; i < size; ++i) v.push_back(element<T>(static_cast<int>(i)));
  return v;
}

template <class T>
std::vector<std::string> texts(const fm::Vec<T>& v) {
  std::vector<std::string> out;
  for (const T& e : v) out.push_back(model(e));
  return out;
}

struct InsertCase {
  std::size_t size;
  std::size_t at;
  std::size_t count;  // elements inserted, numbered from 100
  bool full;
};

const InsertCase insert_cases[] = {
    {0, 0, 0, true},   {0, 0, 1, true},  {0, 0, 3, false}, {1, 0, 1, true},  {1, 1, 1, true},
    {4, 2, 1, true},   {4, 2, 1, false}, {4, 0, 3, true},  {4, 4, 3, true},  {5, 2, 20, true},
    {5, 3, 20, false}, {8, 4, 0, true},  {8, 1, 7, true},  {8, 7, 9, false}, {9, 9, 1, true},
};

template <class T>
void check_inserts() {
  for (const InsertCase& c : insert_cases) {
    const std::string name = std::to_string(c.size) + " elements, " + std::to_string(c.count) + " at " +
                             std::to_string(c.at) + (c.full ? ", full" : ", with room");
    std::vector<T> more;
    for (std::size_t i = 0; i < c.count; ++i) more.push_back(element<T>(100 + static_cast<int>(i)));
    std::vector<std::string> want(c.size);
    for (std::size_t i = 0; i < c.size; ++i) want[i] = model(element<T>(static_cast<int>(i)));

    fm::Vec<T> range = filled<T>(c.size, c.full);
    const T* first = range.insert(range.begin() + c.at, more.data(), more.data() + more.size());
    std::vector<std::string> range_want = want;
    for (std::size_t i = 0; i < c.count; ++i) range_want.insert(range_want.begin() + c.at + i, model(more[i]));
    EXPECT_EQ(texts(range), range_want) << name;
    EXPECT_EQ(first, range.begin() + c.at) << name;

    fm::Vec<T> one = filled<T>(c.size, c.full);
    const T* placed = one.insert(one.begin() + c.at, element<T>(-1));
    want.insert(want.begin() + c.at, model(element<T>(-1)));
    EXPECT_EQ(texts(one), want) << name;
    EXPECT_EQ(placed, one.begin() + c.at) << name;
  }
}

TEST(Vec, InsertsAnywhereKeepBothRunsInOrder) {
  check_inserts<int>();
  check_inserts<fm::Str>();
}

// An operation on an array of the five elements 0-4 whose argument is one of its elements, and
// what the array holds after it.
template <class T>
struct AliasCase {
  const char* name;
  void (*run)(fm::Vec<T>& v);
  std::vector<int> want;  // the elements' numbers
};

template <class T>
const AliasCase<T> alias_cases[] = {
    {"push_back(v[0])", [](fm::Vec<T>& v) { v.push_back(v[0]); }, {0, 1, 2, 3, 4, 0}},
    {"push_back(v.back())", [](fm::Vec<T>& v) { v.push_back(v.back()); }, {0, 1, 2, 3, 4, 4}},
    {"emplace_back(v[2])", [](fm::Vec<T>& v) { v.emplace_back(v[2]); }, {0, 1, 2, 3, 4, 2}},
    {"insert(begin, v[4])", [](fm::Vec<T>& v) { v.insert(v.begin(), v[4]); }, {4, 0, 1, 2, 3, 4}},
    {"insert(begin + 2, v[3])", [](fm::Vec<T>& v) { v.insert(v.begin() + 2, v[3]); }, {0, 1, 3, 2, 3, 4}},
    {"resize(8, v[1])", [](fm::Vec<T>& v) { v.resize(8, v[1]); }, {0, 1, 2, 3, 4, 1, 1, 1}},
    {"assign(7, v[2])", [](fm::Vec<T>& v) { v.assign(7, v[2]); }, {2, 2, 2, 2, 2, 2, 2}},
};

template <class T>
void check_aliases() {
  for (const AliasCase<T>& c : alias_cases<T>) {
    for (const bool full : {true, false}) {
      fm::Vec<T> v = filled<T>(5, full);
      const std::size_t room = v.capacity();
      c.run(v);
      std::vector<std::string> want;
      for (int i : c.want) want.push_back(model(element<T>(i)));
      EXPECT_EQ(texts(v), want) << c.name << (full ? ", full" : ", with room");
      // Full, the array grew for it; with room, it did not.
      EXPECT_EQ(v.capacity() > room, full) << c.name;
    }
  }
}

TEST(Vec, TakesItsOwnElementsWhileGrowing) {
  check_aliases<int>();
  check_aliases<fm::Str>();
}

// Erasing runs from anywhere, and what is left stays in order and usable.
TEST(Vec, ErasesAnyRun) {
  struct Case {
    std::size_t first, last;
  };
  const Case cases[] = {{0, 0}, {0, 1}, {0, 6}, {2, 4}, {5, 6}, {6, 6}, {1, 5}};
  for (const Case& c : cases) {
    fm::Vec<fm::Str> v = filled<fm::Str>(6, true);
    std::vector<std::string> want = texts(v);
    const fm::Str* after = erase(v, v.begin() + c.first, v.begin() + c.last);
    want.erase(want.begin() + static_cast<std::ptrdiff_t>(c.first), want.begin() + static_cast<std::ptrdiff_t>(c.last));
    EXPECT_EQ(texts(v), want) << c.first << ".." << c.last;
    EXPECT_EQ(after, v.begin() + c.first);
    v.push_back("end");
    EXPECT_EQ(v.back(), "end");
  }
}

// Every accessor that takes a position, or needs an element, is checked in the builds for tests:
// a fault stops the program at the access, naming the rule, rather than reading a neighbour.
TEST(VecDeathTest, PositionsOutsideTheArrayStopTheProgram) {
#ifndef FAULTMARK_CHECKED
  GTEST_SKIP() << "the containers check positions only in the builds for tests (FAULTMARK_CHECKED)";
#else
  struct Case {
    const char* name;
    void (*run)();
    const char* rule;
  };
  static fm::Vec<int> three{1, 2, 3};
  static fm::Vec<int> other{4, 5};
  static fm::Vec<int> none;
  const Case cases[] = {
      {"v[size]", [] { three[3] = 0; }, "Vec: position past the end"},
      {"const v[size]", [] { static_cast<void>(static_cast<const fm::Vec<int>&>(three)[3]); },
       "Vec: position past the end"},
      {"v[-1]", [] { three[static_cast<std::size_t>(-1)] = 0; }, "Vec: position past the end"},
      {"front of empty", [] { static_cast<void>(none.front()); }, "Vec: front of an empty array"},
      {"back of empty", [] { static_cast<void>(none.back()); }, "Vec: back of an empty array"},
      {"pop_back of empty", [] { none.pop_back(); }, "Vec: pop_back of an empty array"},
      {"insert at another array", [] { three.insert(other.begin(), 9); }, "Vec: position outside the array"},
      {"insert range at another array", [] { three.insert(other.end(), other.begin(), other.end()); },
       "Vec: position outside the array"},
      {"erase of a reversed range", [] { erase(three, three.begin() + 2, three.begin() + 1); },
       "Vec: erase of a range outside the array"},
      {"erase of end", [] { erase(three, three.end()); }, "Vec: erase of a range outside the array"},
      {"insert of a range of its own", [] { three.insert(three.end(), three.begin(), three.end()); },
       "Vec: insert of a range of the array itself"},
      {"insert of a range of its own room", [] { three.insert(three.begin(), three.end() - 1, three.end()); },
       "Vec: insert of a range of the array itself"},
  };
  for (const Case& c : cases) EXPECT_DEATH(c.run(), c.rule) << c.name;
#endif
}

}  // namespace
