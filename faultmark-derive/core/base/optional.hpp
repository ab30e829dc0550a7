// A value or none: the parts of the model that an item may lack (its display, its transparent
// marker) and the answers that may be absent.
//
// The value is a plain member beside a flag, default-made while there is none: the types it
// holds are cheap to default-make, and so every copy, move and assignment is the compiler's
// own memberwise one, with no construction in place for an optimiser to see through. Like every
// value of the core it has no destructor (see base/arena.hpp). Reading the value of an empty
// one is a fault of the caller, as with a null pointer.
#pragma once

#include "inline.hpp"
#include "move.hpp"

namespace faultmark {

template <class T>
class Optional {
 public:
  FAULTMARK_INLINE Optional() = default;
  Optional(const T& value) : value_(value), has_(true) {}   // NOLINT: implicit by design
  Optional(T&& value) : value_(move(value)), has_(true) {}  // NOLINT: implicit by design

  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = T(forward<Args>(args)...);
    has_ = true;
    return value_;
  }
  void reset() {
    value_ = T();
    has_ = false;
  }

  FAULTMARK_INLINE bool has_value() const { return has_; }
  FAULTMARK_INLINE explicit operator bool() const { return has_; }
  FAULTMARK_INLINE T& operator*() { return value_; }
  FAULTMARK_INLINE const T& operator*() const { return value_; }
  FAULTMARK_INLINE T* operator->() { return &value_; }
  FAULTMARK_INLINE const T* operator->() const { return &value_; }
  T value_or(T fallback) const { return has_ ? value_ : fallback; }

 private:
  T value_{};
  bool has_ = false;
};

}  // namespace faultmark
