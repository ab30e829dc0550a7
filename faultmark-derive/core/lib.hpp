// The derive entry, and the C++ side of the C ABI through which the proc-macro crate calls it.
//
// The ABI itself (the records, their values and the two entry points) is the C header abi.h:
// the bridge flattens the compiler's token stream into `fm_token` records (the same flat layout
// as our token streams: a group is an Open record, its contents, and a Close record) and keeps
// every span it met in a table; records name spans by index, 0 being the call site. The answer
// comes back in the same form. The entry points are noexcept: an internal error of the core is
// caught in the C entry and becomes its error answer, so nothing can unwind into the bridge.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi.h"
#include "base/inline.hpp"
#include "base/vec.hpp"
#include "expand/expand.hpp"
#include "tokens/token.hpp"

namespace faultmark {

// Parse, model, validate, generate; every failure ends in tokens.
tok::TokenStream derive_error(const tok::TokenStream& input, const Options& options = {});

// A token as the record the bridge exchanges. The record's text points into `token.text`, so the
// token must outlive it and stay where it is. Inline: it runs once per output token.
FAULTMARK_INLINE inline fm_token to_record(const tok::Token& token) {
  return fm_token{static_cast<std::uint8_t>(token.kind),
                  token.flag,
                  token.span,
                  token.span_open,
                  token.link,
                  token.text.data(),
                  token.text.size()};
}
// The records of a whole stream, in order, pointing into the stream's texts. Every text is
// checked to be UTF-8 (as Rust's `str` requires; an InternalError if not), so that the bridge
// need not check again.
Vec<fm_token> to_records(const tok::TokenStream& stream);
// The token a record describes, its text copied. Nothing is checked here: the C entry checks
// the records it is handed before it trusts them.
tok::Token from_record(const fm_token& record);

}  // namespace faultmark
