// Inlined at every optimisation level.
//
// The core is compiled without optimisation, since its compile is paid in every cold build, and
// there every call stays a call: a `size()` or `operator[]` in a loop over an array costs more
// than the loop's own work. `Vec`'s accessors carry this mark, which GCC and Clang honour even at
// -O0. It makes the core cheaper to compile, not dearer, since the calls go and the small bodies
// are never emitted out of line (g++ 12: 2% fewer instructions), and a derive about a tenth
// faster. Marking the text and token accessors too measured 3% dearer to compile for another
// few percent at run time. cl has no counterpart at /Od.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define FAULTMARK_INLINE [[gnu::always_inline]]
#else
#define FAULTMARK_INLINE
#endif
