// Token texts: tokens view their characters instead of owning them.
//
// A derive copies tokens all the time (pieces into templates, ranges into streams), so a token
// is a small trivially copyable value and copying a stream is one memmove. The characters live
// in a store that outlives every stream of one derive call: new texts are copied into the
// store of the innermost `TextScope` on the thread, which the C entry opens per call and hands
// over with the answer. Without a scope (tests, tools) texts go to a store that lasts as long
// as the thread. Template texts are kept by the template itself, which lives for the process.
#pragma once

#include <cstddef>

#include "../base/str_view.hpp"

namespace faultmark::tok {

// Owns copied texts in a few geometrically growing blocks; a text never moves once kept.
class TextStore {
 public:
  TextStore() = default;
  TextStore(TextStore&& other) noexcept;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  TextStore& operator=(TextStore&&) = delete;
  ~TextStore();

  // A copy of `text` that lives as long as the store; empty texts take no space.
  StrView keep(StrView text);

 private:
  struct Block;
  Block* blocks_ = nullptr;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_size_ = 0;
};

// While alive, `keep` copies into `store` on this thread. Scopes nest; the innermost wins.
class TextScope {
 public:
  explicit TextScope(TextStore& store);
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;
  ~TextScope();

 private:
  TextStore* outer_;
};

// A copy of `text` in the current store of this thread.
StrView keep(StrView text);

// A one-character text of static storage: punctuation needs no store.
StrView char_text(char c);

}  // namespace faultmark::tok
