// Inlined at every optimisation level.
//
// The core is compiled without optimisation, since its compile is paid in every cold build, and
// there every call stays a call: a `size()` or `operator[]` in a loop over an array or a text
// costs more than the loop's own work. Such accessors carry this mark (those of `Vec`, most of
// `StrView`'s, a token's kind tests, the sizes of token ranges and streams, the
// answer's `to_record`, the moving casts), which GCC and Clang honour even at -O0.
// Those cost nothing to compile, or less than before, as the calls go and the small bodies are
// never emitted out of line, and a derive runs about a tenth faster (g++ 12). Marking more
// measured dearer: `Token::is_punct(char)` and the owning string's accessors each add a few
// percent to the compile for little at run time. cl has no counterpart at /Od.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define FAULTMARK_INLINE [[gnu::always_inline]]
#else
#define FAULTMARK_INLINE
#endif
