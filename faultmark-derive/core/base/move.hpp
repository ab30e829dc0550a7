// The moving and forwarding casts, in place of the standard utility header's.
//
// That header, and the type traits it brings along, cost every translation unit of the core more
// to parse than the core's own base headers, for two casts; and without an optimiser each
// standard cast is a function call. These are the same casts, inlined at every optimisation
// level. They are written unqualified in the core's own code: argument-dependent lookup only
// ever sees the core's types there.
#pragma once

#include "inline.hpp"

#define FAULTMARK_CAST FAULTMARK_INLINE inline constexpr

namespace faultmark {

namespace detail {
template <class T>
struct unref {
  using type = T;
};
template <class T>
struct unref<T&> {
  using type = T;
};
template <class T>
struct unref<T&&> {
  using type = T;
};
}  // namespace detail

template <class T>
FAULTMARK_CAST typename detail::unref<T>::type&& move(T&& value) noexcept {
  return static_cast<typename detail::unref<T>::type&&>(value);
}

template <class T>
FAULTMARK_CAST T&& forward(typename detail::unref<T>::type& value) noexcept {
  return static_cast<T&&>(value);
}

}  // namespace faultmark

#undef FAULTMARK_CAST
