// Texts by position: a set of distinct texts, numbered in the order they were first added.
//
// Inputs may carry 100,000 fields, placeholders or type parameters, and several passes ask once
// per item whether a text has been seen; a scan would make those passes quadratic. The hashed
// standard containers are not among the headers the core may include, so this one open-addressing
// table (linear probing, FNV-1a, never more than half full) serves every such lookup. Positions
// are stable and follow insertion order, so callers keep their own data in parallel vectors and
// nothing they emit depends on the hash.
#pragma once

#include <cstddef>

#include "str.hpp"
#include "str_view.hpp"
#include "vec.hpp"

namespace faultmark {

class TextIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  struct Inserted {
    std::size_t position;  // of the text, new or already held
    bool added;            // false when the text was already held
  };

  // Compiled once, in text_index.cpp, not in every unit that holds an index.
  TextIndex();
  TextIndex(TextIndex&& other) noexcept;
  TextIndex& operator=(TextIndex&& other) noexcept;

  // The position of `text`, or `npos`.
  std::size_t find(StrView text) const;
  // Adds `text` at the next position unless it is already held.
  Inserted insert(Str text);

  std::size_t size() const { return texts_.size(); }
  bool empty() const { return texts_.empty(); }
  const Str& text(std::size_t position) const { return texts_[position]; }

 private:
  // The slot holding `text`, or the empty slot where it would go.
  std::size_t probe(StrView text, std::size_t hash) const;
  void grow();

  Vec<Str> texts_;
  Vec<std::size_t> hashes_;  // by position, so that growing does not rehash the texts
  Vec<std::size_t> slots_;   // position + 1; 0 is empty
};

}  // namespace faultmark
