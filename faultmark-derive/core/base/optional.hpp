// A value or none: the parts of the model that an item may lack (its display, its transparent
// marker) and the answers that may be absent.
//
// The value lives in place, in a union beside a flag; only what the core uses is here. Reading
// the value of an empty one is a fault of the caller, as with a null pointer. Like every value
// of the core it has no destructor (see base/arena.hpp); a value type that has one would make
// the union's, and so this class's, deleted.
#pragma once

#include <new>
#include <utility>

namespace faultmark {

template <class T>
class Optional {
 public:
  Optional() : none_() {}
  Optional(const T& value) : has_(true) { new (&value_) T(value); }
  Optional(T&& value) : has_(true) { new (&value_) T(std::move(value)); }
  Optional(const Optional& other) : none_(), has_(other.has_) {
    if (has_) new (&value_) T(other.value_);
  }
  Optional(Optional&& other) : none_(), has_(other.has_) {
    if (has_) new (&value_) T(std::move(other.value_));
  }
  Optional& operator=(const Optional& other) {
    if (this != &other) {
      reset();
      if (other.has_) emplace(other.value_);
    }
    return *this;
  }
  Optional& operator=(Optional&& other) {
    if (this != &other) {
      reset();
      if (other.has_) emplace(std::move(other.value_));
    }
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    new (&value_) T(std::forward<Args>(args)...);
    has_ = true;
    return value_;
  }
  void reset() {
    if (has_) {
      value_.~T();
      has_ = false;
    }
  }

  bool has_value() const { return has_; }
  explicit operator bool() const { return has_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T value_or(T fallback) const { return has_ ? value_ : fallback; }

 private:
  union {
    // The member in use while there is no value. All of the room, so that an empty one is
    // all zeros: a copy of it then reads no uninitialised byte, which optimisers check for.
    unsigned char none_[sizeof(T)];
    T value_;
  };
  bool has_ = false;
};

}  // namespace faultmark
