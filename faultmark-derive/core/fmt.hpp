// Format strings: the field shorthand of messages (`{name}`, `{0:?}`) rewritten into named
// format arguments, and the arguments the user named explicitly.
//
// A message may hold 100,000 placeholders and its type 100,000 fields, so every lookup on the way
// (is this name already an argument? which field is `{x}`?) is a hash lookup. The hashed
// standard containers are not among the headers the core may include, so the small
// open-addressing table below serves both lookups.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ast.hpp"
#include "syntax/cursor.hpp"

namespace faultmark {

namespace detail {

// Hash slots over a caller's vector of distinct texts: a slot holds a text's position plus one,
// zero when empty. The texts stay where the caller keeps them, in the caller's order.
class TextSlots {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The position of `key` in `texts`, or `npos`.
  std::size_t find(const std::vector<std::string>& texts, std::string_view key) const;
  // Indexes `texts.back()`, which must not be indexed yet.
  void add_last(const std::vector<std::string>& texts);
  // How many texts are indexed.
  std::size_t size() const { return size_; }

 private:
  void place(std::size_t hash, std::size_t position);

  std::vector<std::size_t> slots_;
  std::vector<std::size_t> hashes_;  // by position, so that growing does not rehash the texts
  std::size_t size_ = 0;
};

}  // namespace detail

struct FmtArguments {
  std::vector<std::string> named;  // identifier texts (raw ones as `r#x`), each once
  bool unnamed = false;

  bool contains(const std::string& name) const;
  // Adds `name` unless it is already there; false when it was.
  bool insert(std::string name);

 private:
  detail::TextSlots index_;
};

FmtArguments explicit_named_args(syn::Cursor& input);
Result<FmtArguments> try_explicit_named_args(syn::Cursor& input);
FmtArguments fallback_explicit_named_args(syn::Cursor& input);
bool is_parser_full();

// Rewrites `display` in place against the fields of its struct or variant; never fails.
void expand_shorthand(Display& display, const std::vector<Field>& fields);

}  // namespace faultmark
