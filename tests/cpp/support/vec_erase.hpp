// Removing a run from the middle of an array, which only the tests do: the core never removes
// from an array but at its end, so `Vec` has no such operation and the derive does not compile
// one. Built on the array's own operations, and checked as they are in the builds for tests.
#pragma once

#include <cstddef>

#include "base/check.hpp"
#include "base/move.hpp"
#include "base/vec.hpp"

// Removes [first, last) from `v`, keeping the order of what follows; returns the position after
// the removed elements.
template <class T>
T* erase(faultmark::Vec<T>& v, const T* first, const T* last) {
  FAULTMARK_ASSERT(faultmark::detail::vec_holds(v.data(), v.size() + 1, sizeof(T), first) &&
                       faultmark::detail::vec_holds(v.data(), v.size() + 1, sizeof(T), last) && first <= last,
                   "Vec: erase of a range outside the array");
  T* to = v.data() + (first - v.data());
  T* from = v.data() + (last - v.data());
  if (from == to) return to;
  for (T* p = from; p != v.end(); ++p, ++to) *to = faultmark::move(*p);
  const std::size_t keep = static_cast<std::size_t>(to - v.data());
  while (v.size() > keep) v.pop_back();
  return v.data() + (first - v.data());
}

template <class T>
T* erase(faultmark::Vec<T>& v, const T* position) {
  return erase(v, position, position + 1);
}
