// The derive entry, and the C ABI through which the proc-macro crate calls it.
//
// The bridge flattens the compiler's token stream into `fm_token` records (the same flat layout
// as our token streams: a group is an Open record, its contents, and a Close record) and keeps
// every span it met in a table; records name spans by index, 0 being the call site. The answer
// comes back in the same form. Nothing is thrown across this boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/inline.hpp"
#include "base/vec.hpp"
#include "expand/expand.hpp"
#include "tokens/token.hpp"

namespace faultmark {

// Parse, model, validate, generate; every failure ends in tokens.
tok::TokenStream derive_error(const tok::TokenStream& input, const Options& options = {});

}  // namespace faultmark

extern "C" {

struct fm_token {
  std::uint8_t kind;       // tok::Kind
  std::uint8_t flag;       // tok::Token::flag
  std::uint32_t span;      // tok::Token::span
  std::uint32_t span_open; // tok::Token::span_open
  std::uint32_t link;      // tok::Token::link
  const char* text;        // not NUL-terminated
  std::size_t len;
};

struct fm_output {
  const fm_token* tokens;
  std::size_t len;
  void* owner;  // freed by fm_output_free
};

// Bits of `flags`.
enum : std::uint32_t { FM_PROVIDE = 1 };

// Never throws; an internal failure becomes a compile_error! at the call site.
void fm_derive_error(const fm_token* input, std::size_t len, std::uint32_t flags, fm_output* out);
void fm_output_free(fm_output* out);

}

namespace faultmark {

// A token as the record the bridge exchanges. The record's text points into `token.text`, so the
// token must outlive it and stay where it is. Inline: it runs once per output token.
FAULTMARK_INLINE inline fm_token to_record(const tok::Token& token) {
  return fm_token{static_cast<std::uint8_t>(token.kind), token.flag, token.span, token.span_open,
                  token.link, token.text.data(), token.text.size()};
}
// The records of a whole stream, in order, pointing into the stream's texts. Every text is
// checked to be UTF-8 (as Rust's `str` requires; an InternalError if not), so that the bridge
// need not check again.
Vec<fm_token> to_records(const tok::TokenStream& stream);
// The token a record describes, its text copied. Nothing is checked here: the C entry checks
// the records it is handed before it trusts them.
tok::Token from_record(const fm_token& record);

}  // namespace faultmark
