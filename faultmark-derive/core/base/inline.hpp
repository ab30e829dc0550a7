// Inlined at every optimisation level.
//
// The core is compiled without optimisation, since its compile is paid in every cold build, and
// there every call stays a call: a `size()` or `operator[]` in a loop over an array or a text
// costs more than the loop's own work. GCC and Clang honour this mark even at -O0; cl has no
// counterpart at /Od. It belongs on a body smaller than the call it replaces (the accessors of
// `Vec`, most of `StrView`'s, a token's kind tests, the sizes of token ranges and streams, the
// answer's `to_record`, the moving casts): the call goes and the body is never emitted out of
// line, so the mark costs nothing to compile. A larger body is compiled again at every call
// site, which is why `Token::is_punct(char)` and the owning string's accessors stay calls; a new
// mark is weighed with bench/compile/core_instructions (see bench/README.md).
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define FAULTMARK_INLINE [[gnu::always_inline]]
#else
#define FAULTMARK_INLINE
#endif
