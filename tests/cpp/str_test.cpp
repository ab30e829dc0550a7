// The core's own text and optional value: what their users rely on beyond plain appends. A text
// may append from itself while it grows and be assigned a part of itself, stays NUL-terminated
// through every change, concatenates with views, literals and characters, and compares with the
// standard string; an optional value holding an owning type copies, moves, replaces and resets
// without leaking or sharing. In the builds for tests a position outside a text or a view stops
// the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/optional.hpp"
#include "base/str.hpp"
#include "support/fixture.hpp"

namespace fm = faultmark;

namespace {

void expect_terminated(const fm::Str& s) {
  EXPECT_EQ(std::strlen(s.c_str()), s.size()) << s.view();
  EXPECT_EQ(fm::StrView(s.c_str(), s.size()), s.view());
}

TEST(Str, AppendsFromItselfWhileGrowing) {
  fm::Str s = "abc";
  std::string expected = "abc";
  for (int i = 0; i < 10; ++i) {
    s.append(s.view());
    expected += expected;
    ASSERT_EQ(s, expected) << i;
  }
  // A part of itself, appended exactly when the room runs out.
  fm::Str t = "0123456789";
  std::string model = "0123456789";
  while (t.size() < 200) {
    t.append(t.data() + t.size() - 4, 4);
    model.append(model.data() + model.size() - 4, 4);
  }
  EXPECT_EQ(t, model);
  EXPECT_EQ(t.substr(0, 14), "01234567896789");
  expect_terminated(t);
}

// A text assigned a view of itself, of all of it or of a part at its start, middle or end: the
// text is written over, never cleared before it is read.
TEST(Str, IsAssignedAPartOfItself) {
  struct Case {
    std::size_t from, count;
    const char* want;
  };
  const Case cases[] = {{0, 6, "abcdef"}, {0, 3, "abc"}, {2, 3, "cde"}, {4, 2, "ef"}, {6, 0, ""}};
  for (const Case& c : cases) {
    fm::Str s = "abcdef";
    s = s.view().substr(c.from, c.count);
    EXPECT_EQ(s, c.want) << c.from << "+" << c.count;
    expect_terminated(s);
    fm::Str t = "abcdef";
    t.assign(t.data() + c.from, c.count);
    EXPECT_EQ(t, c.want) << c.from << "+" << c.count;
  }
}

TEST(Str, StaysTerminatedThroughEveryChange) {
  fm::Str s;
  EXPECT_TRUE(s.empty());
  EXPECT_STREQ(s.c_str(), "");
  s.push_back('x');
  expect_terminated(s);
  s.append(40, 'y');
  expect_terminated(s);
  s.resize(3);
  EXPECT_EQ(s, "xyy");
  expect_terminated(s);
  s.resize(5, 'z');
  EXPECT_EQ(s, "xyyzz");
  s.pop_back();
  EXPECT_EQ(s, "xyyz");
  expect_terminated(s);
  s.clear();
  EXPECT_STREQ(s.c_str(), "");
  s = std::string_view("view");
  EXPECT_EQ(s, "view");
  s = "literal";
  EXPECT_EQ(s, "literal");
  expect_terminated(s);
}

TEST(Str, ConcatenatesWithEveryOperand) {
  const fm::Str a = "ab";
  const std::string_view v = "cd";
  struct Case {
    fm::Str made;
    const char* expected;
  };
  const Case cases[] = {
      {a + a, "abab"},
      {a + "x", "abx"},
      {"x" + a, "xab"},
      {a + 'c', "abc"},
      {a + v, "abcd"},
      {v + a, "cdab"},
      {fm::Str("1") + a + "2" + '3' + v, "1ab23cd"},
      {fm::Str() + "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.made, c.expected);
    expect_terminated(c.made);
  }
  EXPECT_EQ(a, "ab");  // the operands are unchanged
}

TEST(Str, CopiesAndMovesIndependently) {
  fm::Str s(30, 'q');
  fm::Str copy = s;
  copy.push_back('!');
  EXPECT_EQ(s, std::string(30, 'q'));
  EXPECT_EQ(copy.size(), 31u);
  fm::Str moved = std::move(copy);
  EXPECT_EQ(moved.size(), 31u);
  EXPECT_TRUE(copy.empty());  // a moved-from text is empty and usable
  copy = "again";
  EXPECT_EQ(copy, "again");
  const fm::Str& same = moved;
  moved = same;  // assignment to itself keeps the text
  EXPECT_EQ(moved.size(), 31u);
  s = std::move(moved);
  EXPECT_EQ(s.back(), '!');
}

TEST(Str, ComparesAndSearchesLikeItsView) {
  const fm::Str s = "r#type";
  EXPECT_TRUE(s == std::string("r#type"));
  EXPECT_TRUE(fm::StrView("r#type") == s);
  EXPECT_TRUE("r#type" == s);
  EXPECT_TRUE(s != "r#typ");
  EXPECT_TRUE(s != fm::Str("r#types"));
  EXPECT_TRUE(fm::Str("a") < fm::Str("b"));
  EXPECT_EQ(s.find('#'), 1u);
  EXPECT_EQ(s.find("type"), 2u);
  EXPECT_EQ(s.find('z'), fm::Str::npos);
  EXPECT_EQ(s.rfind('e'), 5u);
  EXPECT_EQ(s.substr(2), "type");
  EXPECT_EQ(std::string(s), "r#type");
}

TEST(Optional, HoldsReplacesAndResetsAnOwningValue) {
  fm::Optional<fm::Str> o;
  EXPECT_FALSE(o.has_value());
  EXPECT_FALSE(o);
  EXPECT_EQ(o.value_or("none"), "none");
  o = fm::Str(40, 'a');
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->size(), 40u);
  fm::Optional<fm::Str> copy = o;
  copy->push_back('b');
  EXPECT_EQ(o->size(), 40u);
  o = copy;  // engaged over engaged
  EXPECT_EQ(o->size(), 41u);
  fm::Optional<fm::Str> moved = std::move(o);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->back(), 'b');
  o = fm::Optional<fm::Str>();  // empty over a moved-from value
  EXPECT_FALSE(o.has_value());
  const fm::Optional<fm::Str>& same = moved;
  moved = same;  // assignment to itself keeps the value
  EXPECT_EQ(*moved, *copy);
  copy.reset();
  EXPECT_FALSE(copy);
  copy.emplace("again");
  EXPECT_EQ(*copy, "again");
  copy = fm::Optional<fm::Str>();
  EXPECT_FALSE(copy.has_value());
}

// The view's searches and order, checked against the standard view on the same texts: empty
// texts and needles, positions at and past the ends, and bytes above 0x7f, which order as
// unsigned.
TEST(StrView, SearchesAndOrdersLikeTheStandardView) {
  const char* texts[] = {"", "a", "aa", "r#type", "abcabc", "\xc3\xa9t\xc3\xa9", "##x#", "a\x80"};
  const char* needles[] = {"", "a", "bc", "type", "abcabcd", "\xc3\xa9", "#"};
  const char chars[] = {'a', '#', 'c', 'x', '\xa9', '\0'};
  const std::size_t froms[] = {0, 1, 3, 5, 100, fm::StrView::npos};
  for (const char* t : texts) {
    const std::string_view want(t);
    const fm::StrView got(t);
    ASSERT_EQ(got.size(), want.size()) << t;
    for (std::size_t from : froms) {
      for (const char* n : needles) {
        EXPECT_EQ(got.find(fm::StrView(n), from), want.find(n, from)) << t << " / " << n << " @" << from;
      }
      for (char c : chars) {
        EXPECT_EQ(got.find(c, from), want.find(c, from)) << t << " / " << c << " @" << from;
        EXPECT_EQ(got.rfind(c, from), want.rfind(c, from)) << t << " / " << c << " @" << from;
        EXPECT_EQ(got.find_first_not_of(c, from), want.find_first_not_of(c, from)) << t << " / " << c;
      }
    }
    for (const char* other : texts) {
      const int want_order = want.compare(other);
      const int got_order = got.compare(fm::StrView(other));
      EXPECT_EQ(got_order < 0, want_order < 0) << t << " <=> " << other;
      EXPECT_EQ(got_order == 0, want_order == 0) << t << " <=> " << other;
      EXPECT_EQ(got == fm::StrView(other), want == other) << t << " == " << other;
      EXPECT_EQ(got < fm::StrView(other), want < other) << t << " < " << other;
    }
  }
  fm::StrView v("prefix-body-suffix");
  v.remove_prefix(7);
  v.remove_suffix(7);
  EXPECT_EQ(v, "body");
  EXPECT_EQ(v.substr(1), "ody");
  EXPECT_EQ(v.substr(1, 2), "od");
  EXPECT_EQ(v.substr(4), "");
  constexpr fm::StrView literal = "constant";
  static_assert(literal.size() == 8, "a literal's view is a constant");
}

// Every accessor that takes a position or a count, or needs a character, is checked in the builds
// for tests: a fault stops the program at the access, naming the rule, rather than reading past
// the text.
TEST(StrDeathTest, PositionsOutsideATextOrAViewStopTheProgram) {
#ifndef FAULTMARK_CHECKED
  GTEST_SKIP() << "the containers check positions only in the builds for tests (FAULTMARK_CHECKED)";
#else
  struct Case {
    const char* name;
    void (*run)();
    const char* rule;
  };
  static fm::Str text = "abc";
  static fm::Str empty;
  static const fm::StrView view = "abc";
  const Case cases[] = {
      {"s[size]", [] { text[3] = 'x'; }, "Str: position past the end"},
      {"const s[size]", [] { static_cast<void>(static_cast<const fm::Str&>(text)[3]); }, "Str: position past the end"},
      {"back of empty", [] { static_cast<void>(empty.back()); }, "Str: back of an empty text"},
      {"front of empty", [] { static_cast<void>(empty.front()); }, "Str: front of an empty text"},
      {"pop_back of empty", [] { empty.pop_back(); }, "Str: pop_back of an empty text"},
      {"view[size]", [] { static_cast<void>(view[3]); }, "StrView: position past the end"},
      {"front of empty view", [] { static_cast<void>(fm::StrView().front()); }, "StrView: front of an empty view"},
      {"back of empty view", [] { static_cast<void>(fm::StrView().back()); }, "StrView: back of an empty view"},
      {"substr past the end", [] { static_cast<void>(view.substr(4)); }, "StrView: substr from past the end"},
      {"remove_prefix of more", [] { fm::StrView(view).remove_prefix(4); },
       "StrView: remove_prefix of more than the view"},
      {"remove_suffix of more", [] { fm::StrView(view).remove_suffix(4); },
       "StrView: remove_suffix of more than the view"},
  };
  for (const Case& c : cases) EXPECT_DEATH(c.run(), c.rule) << c.name;
#endif
}

}  // namespace
