#include "ident.hpp"

namespace faultmark::syn {

namespace {

// Sorted, so that the lookup is a binary search.
constexpr StrView reserved[] = {
    "Self",   "_",      "abstract", "as",      "async",  "await",   "become", "box",   "break",
    "const",  "continue", "crate",  "do",      "dyn",    "else",    "enum",   "extern", "false",
    "final",  "fn",     "for",      "if",      "impl",   "in",      "let",    "loop",  "macro",
    "match",  "mod",    "move",     "mut",     "override", "priv",  "pub",    "ref",   "return",
    "self",   "static", "struct",   "super",   "trait",  "true",    "try",    "type",  "typeof",
    "unsafe", "unsized", "use",     "virtual", "where",  "while",   "yield",
};

bool is_reserved(StrView text) {
  std::size_t lo = 0;
  std::size_t hi = sizeof(reserved) / sizeof(reserved[0]);
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (reserved[mid] == text) return true;
    if (reserved[mid] < text) {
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
  return token.is_ident("async") || token.is_ident("await") || token.is_ident("dyn") ||
         token.is_ident("try");
}

}  // namespace faultmark::syn
