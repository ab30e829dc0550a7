// The text index behind every "seen this name?" lookup of the core: positions follow first
// insertion, a repeated text answers with its first position, and nothing is lost or confused
// while the table grows through several doublings.
#include <gtest/gtest.h>

#include <string>

#include "base/text_index.hpp"

namespace fm = faultmark;

namespace {

TEST(TextIndex, EmptyFindsNothing) {
  fm::TextIndex index;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find("x"), fm::TextIndex::npos);
  EXPECT_EQ(index.find(""), fm::TextIndex::npos);
}

TEST(TextIndex, RepeatedTextKeepsItsFirstPosition) {
  fm::TextIndex index;
  struct Case {
    const char* text;
    std::size_t position;
    bool added;
  };
  const Case cases[] = {
      {"a", 0, true}, {"b", 1, true},  {"a", 0, false}, {"", 2, true},
      {"", 2, false}, {"ab", 3, true}, {"b", 1, false}, {"r#a", 4, true},
  };
  for (const Case& c : cases) {
    fm::TextIndex::Inserted at = index.insert(c.text);
    EXPECT_EQ(at.position, c.position) << '"' << c.text << '"';
    EXPECT_EQ(at.added, c.added) << '"' << c.text << '"';
  }
  EXPECT_EQ(index.size(), 5u);
  EXPECT_EQ(index.text(3), "ab");
  EXPECT_EQ(index.find("r#a"), 4u);
  EXPECT_EQ(index.find("ba"), fm::TextIndex::npos);
}

TEST(TextIndex, EveryTextSurvivesGrowth) {
  fm::TextIndex index;
  constexpr std::size_t count = 20000;
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(index.insert(fm::Str("t" + std::to_string(i))).added) << i;
  }
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(index.find("t" + std::to_string(i)), i) << i;
    ASSERT_FALSE(index.insert(fm::Str("t" + std::to_string(i))).added) << i;
  }
  EXPECT_EQ(index.size(), count);
  EXPECT_EQ(index.find("t" + std::to_string(count)), fm::TextIndex::npos);
  EXPECT_EQ(index.find("t"), fm::TextIndex::npos);
}

}  // namespace
