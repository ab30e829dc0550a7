// Inlined at every optimisation level.
//
// The core is compiled without optimisation, since its compile is paid in every cold build, and
// there every call stays a call: a `size()` or `operator[]` in a loop over a text or an array
// costs more than the loop's own work. The accessors that such loops call carry this mark, which
// GCC and Clang honour even at -O0, for less compile time than the calls cost at run time (g++
// 12: 2% more instructions to compile the core, 15% less time per derived type). cl has no
// counterpart at /Od.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define FAULTMARK_INLINE [[gnu::always_inline]]
#else
#define FAULTMARK_INLINE
#endif
