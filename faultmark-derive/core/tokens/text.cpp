// Token texts: the store behind the views.
//
// Blocks double in size, so keeping n characters costs O(n) and O(log n) allocations; a text
// larger than the next block gets a block of its own size. The thread's fallback store is
// made only when a text is kept outside any scope, so the derive entry, which always opens a
// scope, never registers a thread-exit destructor inside the compiler's threads.
#include "text.hpp"

#include <cstring>
#include <new>

namespace faultmark::tok {

struct TextStore::Block {
  Block* next;
};

namespace {

constexpr std::size_t first_block = 4096;

thread_local TextStore* current = nullptr;

TextStore& fallback() {
  thread_local TextStore store;
  return store;
}

}  // namespace

TextStore::TextStore(TextStore&& other) noexcept
    : blocks_(other.blocks_), free_(other.free_), left_(other.left_),
      next_size_(other.next_size_) {
  other.blocks_ = nullptr;
  other.free_ = nullptr;
  other.left_ = 0;
  other.next_size_ = 0;
}

TextStore::~TextStore() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

StrView TextStore::keep(StrView text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    std::size_t size = next_size_ == 0 ? first_block : next_size_;
    if (size < text.size()) size = text.size();
    void* raw = ::operator new(sizeof(Block) + size);
    Block* block = static_cast<Block*>(raw);
    block->next = blocks_;
    blocks_ = block;
    free_ = reinterpret_cast<char*>(block + 1);
    left_ = size;
    next_size_ = 2 * size;
  }
  char* at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {at, text.size()};
}

TextScope::TextScope(TextStore& store) : outer_(current) { current = &store; }

TextScope::~TextScope() { current = outer_; }

StrView keep(StrView text) {
  if (text.empty()) return {};
  return (current != nullptr ? *current : fallback()).keep(text);
}

StrView char_text(char c) {
  static constexpr auto table = [] {
    struct Chars {
      char c[256];
    } chars{};
    for (int i = 0; i < 256; ++i) chars.c[i] = static_cast<char>(i);
    return chars;
  }();
  return {&table.c[static_cast<unsigned char>(c)], 1};
}

}  // namespace faultmark::tok
