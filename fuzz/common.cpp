// Answer checks and input shaping shared by the fuzz targets.
//
// The checks mirror what the bridge and the compiler's proc_macro interface refuse or panic on:
// a record the bridge cannot rebuild becomes "internal error" for the user, and an identifier
// or punctuation character the compiler does not accept aborts the macro. Catching them here
// means catching them without a compiler in the loop.
#include "common.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace faultmark::fuzz {

void fail(const char* what, std::size_t index) {
  std::fprintf(stderr, "fuzz check failed: %s (token %zu)\n", what, index);
  std::abort();
}

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

bool ident_start(unsigned char c) { return c == '_' || (c | 0x20) - 'a' < 26u || c >= 0x80; }
bool ident_continue(unsigned char c) { return ident_start(c) || c - '0' < 10u; }

// What the compiler's `Ident::new` accepts (ASCII rules; anything non-ASCII is let through).
bool valid_ident(const tok::Token& t) {
  const std::string_view s = t.text;
  if (s.empty() || !ident_start(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s) {
    if (!ident_continue(c)) return false;
  }
  if (t.is_raw()) {
    // `Ident::new_raw` panics on these.
    return s != "_" && s != "self" && s != "Self" && s != "super" && s != "crate";
  }
  return true;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c - '0' >= 10u) return false;
  }
  return true;
}

void check_token(const tok::Token& t, std::size_t i, const InputFacts& facts) {
  // A generated token may be resolved at the call site or the mixed site, never both.
  if ((t.span & tok::resolve_at_call_site) && (t.span & tok::resolve_at_mixed_site)) {
    fail("span resolved at two sites", i);
  }
  if (tok::location(t.span) >= facts.span_count) fail("span out of the input's table", i);
  if (!valid_utf8(t.text)) fail("text is not UTF-8", i);
  // The flag's range is checked on the raw field: a value past the last of its kind's enum is
  // what these checks look for, and no accessor can hold one.
  switch (t.kind) {
    case tok::Kind::Ident:
      if (t.flag > 1) fail("identifier flag", i);
      if (!valid_ident(t)) fail("identifier the compiler refuses", i);
      break;
    case tok::Kind::Punct:
      if (t.flag > 1) fail("punctuation spacing", i);
      if (t.text.size() != 1 || !tok::is_punct_char(t.text[0])) fail("punctuation the compiler refuses", i);
      break;
    case tok::Kind::Literal:
      switch (t.origin()) {
        case tok::LitOrigin::Input:
          if (t.literal_handle() >= facts.literals.size()) fail("input literal handle out of range", i);
          if (facts.literals[t.literal_handle()]->text != t.text) fail("input literal text changed", i);
          break;
        case tok::LitOrigin::String: break;
        case tok::LitOrigin::Integer:
          if (!all_digits(t.text)) fail("integer literal not decimal", i);
          break;
        default: fail("literal origin", i);
      }
      break;
    case tok::Kind::Open:
      if (t.flag > 3) fail("delimiter", i);
      // Resolved like any other span where a template places the group at a user's token.
      if (tok::location(t.span_open) >= facts.span_count) fail("opening span out of the input's table", i);
      break;
    case tok::Kind::Close:
      if (t.flag > 3) fail("delimiter", i);
      break;
    default: fail("token kind", i);
  }
}

}  // namespace

InputFacts number_literals(tok::TokenStream& input, std::size_t span_count) {
  InputFacts facts;
  facts.span_count = span_count;
  for (tok::Token& t : input.tokens) {
    if (!t.is_literal()) continue;
    t.set_origin(tok::LitOrigin::Input);
    t.set_literal_handle(static_cast<std::uint32_t>(facts.literals.size()));
    facts.literals.push_back(&t);
  }
  return facts;
}

void check_structure(const tok::TokenStream& out) {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < out.tokens.size(); ++i) {
    const tok::Token& t = out.tokens[i];
    if (t.kind == tok::Kind::Open) {
      if (t.close_offset() == 0 || i + t.close_offset() >= out.tokens.size()) fail("group link out of range", i);
      open.push_back(i);
    } else if (t.kind == tok::Kind::Close) {
      if (open.empty() || open.back() + t.open_offset() != i ||
          out.tokens[open.back()].close_offset() != t.open_offset()) {
        fail("unmatched group", i);
      }
      if (out.tokens[open.back()].delimiter() != t.delimiter()) fail("group closed with another delimiter", i);
      open.pop_back();
    }
  }
  if (!open.empty()) fail("unclosed group", out.tokens.size());
}

void check_output(const tok::TokenStream& out, const InputFacts& facts) {
  check_structure(out);
  for (std::size_t i = 0; i < out.tokens.size(); ++i) {
    const tok::Token& t = out.tokens[i];
    if (t.kind == tok::Kind::Ident && !valid_ident(t)) {
      std::fprintf(stderr, "identifier `%s`%s in: %s\n", std::string(t.text).c_str(), t.is_raw() ? " (raw)" : "",
                   tok::to_text(out).substr(0, 2000).c_str());
    }
    check_token(t, i, facts);
  }
}

namespace {

// The C entry's answer copied into a stream; the answer itself is freed.
tok::TokenStream call_c_entry(const faultmark::Vec<fm_token>& records, std::uint32_t flags) {
  fm_output out{};
  fm_derive_error(records.data(), records.size(), flags, &out);
  if (out.owner == nullptr) fail("C entry answered without an owner", 0);
  tok::TokenStream answer;
  answer.tokens.reserve(out.len);
  for (std::size_t i = 0; i < out.len; ++i) answer.tokens.push_back(from_record(out.tokens[i]));
  fm_output_free(&out);
  if (out.owner != nullptr || out.tokens != nullptr) fail("C answer not cleared when freed", 0);
  return answer;
}

}  // namespace

void check_c_entry(const faultmark::Vec<fm_token>& records, std::uint32_t flags, const InputFacts& facts) {
  tok::TokenStream answer = call_c_entry(records, flags);
  check_output(answer, facts);
  // The boundary's report is one `::core::compile_error! { "internal error ..." }` at the call
  // site and nothing else (a user's message may hold the same words in any other answer).
  const std::string_view prefix = "internal error in derive(Error)";
  if (answer.tokens.size() == 10 && answer.tokens[8].is_literal() && answer.tokens[8].span == tok::call_site &&
      std::string_view(answer.tokens[8].text).substr(0, prefix.size()) == prefix) {
    std::fprintf(stderr, "%s\n", std::string(answer.tokens[8].text).c_str());
    fail("C entry reported an internal error for well-formed records", 0);
  }
}

void check_c_entry_survives(const faultmark::Vec<fm_token>& records, std::uint32_t flags) {
  check_structure(call_c_entry(records, flags));
}

std::vector<tok::Range> split_items(const tok::TokenStream& file) {
  std::vector<tok::Range> items;
  const tok::Token* start = file.begin();
  for (const tok::Token* t = file.begin(); t != file.end();) {
    const tok::Token* next = tok::next_tree(t);
    // An attribute's brackets are one tree, so whatever they hold never ends an item.
    bool ends = t->is_punct(';') || t->is_open(tok::Delimiter::Brace);
    if (ends && t->is_open(tok::Delimiter::Brace) && next != file.end() && next->is_punct(';')) {
      next = next + 1;
    }
    if (ends) {
      items.push_back(tok::Range{start, next});
      start = next;
    }
    t = next;
  }
  if (start != file.end()) items.push_back(tok::Range{start, file.end()});
  return items;
}

tok::TokenStream strip_derives(tok::Range item) {
  tok::TokenStream out;
  out.tokens.reserve(item.size());
  for (const tok::Token* t = item.begin; t != item.end;) {
    const tok::Token* body = t + 1;
    if (t->is_punct('#') && body != item.end && body->is_open(tok::Delimiter::Bracket) && body + 1 != item.end &&
        (body + 1)->is_ident("derive")) {
      t = tok::next_tree(body);
      continue;
    }
    const tok::Token* next = tok::next_tree(t);
    out.append(tok::Range{t, next});
    t = next;
  }
  return out;
}

}  // namespace faultmark::fuzz
