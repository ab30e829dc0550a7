// The table doubles when an insertion would take it past half full, so probe runs stay short and
// the total work of n insertions is linear. Each position's hash is kept beside its text: growing
// then re-places positions without reading a text again.
#include "text_index.hpp"

#include <cstdint>

#include "move.hpp"

namespace faultmark {

namespace {

// FNV-1a: cheap, and good enough for identifiers, numbers and the printed text of types.
std::size_t hash_text(StrView text) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h ^ (h >> 32));
}

}  // namespace

std::size_t TextIndex::probe(StrView text, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t position = slots_[slot] - 1;
    if (hashes_[position] == hash && texts_[position] == text) break;
  }
  return slot;
}

TextIndex::TextIndex() = default;
TextIndex::TextIndex(TextIndex&& other) noexcept = default;
TextIndex& TextIndex::operator=(TextIndex&& other) noexcept = default;

std::size_t TextIndex::find(StrView text) const {
  if (texts_.empty()) return npos;
  const std::size_t slot = probe(text, hash_text(text));
  return slots_[slot] == 0 ? npos : slots_[slot] - 1;
}

void TextIndex::grow() {
  slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t position = 0; position < hashes_.size(); ++position) {
    std::size_t slot = hashes_[position] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = position + 1;
  }
}

TextIndex::Inserted TextIndex::insert(Str text) {
  if ((texts_.size() + 1) * 2 > slots_.size()) grow();
  const std::size_t hash = hash_text(text);
  const std::size_t slot = probe(text, hash);
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  texts_.push_back(move(text));
  hashes_.push_back(hash);
  slots_[slot] = texts_.size();
  return {texts_.size() - 1, true};
}

}  // namespace faultmark
