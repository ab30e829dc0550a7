// Spans: where a token or a message is shown, and how a generated token's name resolves.
//
// Spans are opaque indices into a table that whoever made the tokens keeps (the compiler bridge
// keeps the compiler's spans, the lexer keeps lines and columns). Index 0 is the call site.
//
// A span placed on a generated token may also say how the token's name resolves. Where the token
// is shown comes from the table entry; what its name means (which bindings it sees, which edition
// reads its paths and keywords) comes from the derive's call site or its mixed site when one of
// the two high bits is set. The bridge makes such a span as `Span::call_site().located_at(entry)`
// or `Span::mixed_site().located_at(entry)`. A table therefore holds fewer than 2^30 entries.
#pragma once

#include <cstdint>

#include "inline.hpp"

namespace faultmark::tok {

using Span = std::uint32_t;
inline constexpr Span call_site = 0;

inline constexpr Span resolve_at_call_site = Span{1} << 31;
inline constexpr Span resolve_at_mixed_site = Span{1} << 30;
inline constexpr Span location_mask = resolve_at_mixed_site - 1;
// The derive's mixed site: generated locals live there, where no name of the user's reaches them
// and which no binding of the user's shadows.
inline constexpr Span mixed_site = resolve_at_mixed_site;

// The table entry that says where a token is shown.
FAULTMARK_INLINE constexpr Span location(Span span) { return span & location_mask; }
// Shown where `span` is, resolved at the call site (the call site itself stays as it is).
constexpr Span resolved_at_call_site(Span span) {
  return location(span) == call_site ? call_site : location(span) | resolve_at_call_site;
}
// Shown where `span` is, resolved at the mixed site.
FAULTMARK_INLINE constexpr Span resolved_at_mixed_site(Span span) { return location(span) | resolve_at_mixed_site; }

}  // namespace faultmark::tok
