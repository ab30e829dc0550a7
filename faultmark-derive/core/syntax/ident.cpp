/*
 * Decides whether an identifier token is usable as a name by looking its text up in a fixed table
 * of reserved words. The declared-name test runs the plain test first and consults the edition
 * keywords only after a refusal.
 */
#include "ident.hpp"

namespace faultmark::syn {

namespace {

// Sorted, so that the lookup is a binary search.
constexpr StrView reserved[] = {
    "Self",   "_",      "abstract", "as",   "async",   "await",  "become", "box",   "break", "const",    "continue",
    "crate",  "do",     "dyn",      "else", "enum",    "extern", "false",  "final", "fn",    "for",      "if",
    "impl",   "in",     "let",      "loop", "macro",   "match",  "mod",    "move",  "mut",   "override", "priv",
    "pub",    "ref",    "return",   "self", "static",  "struct", "super",  "trait", "true",  "try",      "type",
    "typeof", "unsafe", "unsized",  "use",  "virtual", "where",  "while",  "yield",
};

// Computed from the table, so a longer word added there raises the cutoff by itself; `abstract`
// makes it 8 now.
constexpr std::size_t longest_word() {
  std::size_t longest = 0;
  for (StrView word : reserved) longest = word.size() > longest ? word.size() : longest;
  return longest;
}
// Most identifiers are longer than any reserved word and need no search.
constexpr std::size_t longest_reserved = longest_word();

bool is_reserved(StrView text) {
  if (text.size() > longest_reserved) return false;
  std::size_t lo = 0;
  std::size_t hi = sizeof(reserved) / sizeof(reserved[0]);
  // A match, if there is one, lies in [lo, hi); an empty range means the word is not reserved.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int order = reserved[mid].compare(text);
    if (order == 0) return true;
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

}  // namespace

bool passes_ident_test(const tok::Token& token) {
  if (token.kind != tok::Kind::Ident) return false;
  if (token.is_raw()) return true;
  return !is_reserved(token.text);
}

bool passes_declared_name_test(const tok::Token& token) {
  if (passes_ident_test(token)) return true;
  // A refusal above may also mean the token is no identifier, so the kind is tested again; `dyn`
  // is in the table yet accepted here.
  return token.is_ident() && !token.is_raw() && tok::is_edition_keyword(token.text);
}

}  // namespace faultmark::syn
