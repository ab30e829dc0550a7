// A growable array: the core's sequence container, which its other containers are built on.
//
// Pointer, size and capacity, with the operations that the core uses: each one must keep the rules
// below (bytewise growth, elements without destructors, arguments that may be elements), so none
// is added before the core calls it, and is tested then; what only the tests need they build on
// these (tests/cpp/support/vec_erase.hpp), and they index with `[]`, which their builds check. The room comes from the
// current arena (base/arena.hpp) and is never freed on its own, so an array has no destructor and holds only elements
// that have none either. The parts that do not depend on the element type (choosing a capacity, allocating, and
// growing) are compiled once, in vec.cpp; what stays in the template is a few short loops, cheap to instantiate and
// fast without an optimiser. Growing moves the elements bytewise, whatever their type: no type of the core points into
// itself (their pointers lead to arena room, token buffers or literals), and the room left behind is never read again,
// so a byte copy is the move with nothing left to undo. A type that held a pointer to its own members could not be an
// element. Growth is geometric, so a run of appends is linear and the room left behind is at most what is in use.
// Copies are deep and a moved-from array is empty, as with any owning array. A value appended or
// inserted may be one of the array's own elements, even when the array grows for it; a range
// inserted must not be a part of the array (`tok::TokenStream::append` handles that case), which
// would take a test of every range on every insert. The builds for tests check every position
// given, that rule, and the arena of every growth (base/check.hpp).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <new>

#include "check.hpp"
#include "inline.hpp"
#include "move.hpp"

// Element traits from the compiler's builtins (every supported compiler has these), so that no
// unit pays for the standard traits header.
#if defined(__GNUC__) && !defined(__clang__)
#define FAULTMARK_TRIVIALLY_DESTRUCTIBLE(T) __has_trivial_destructor(T)
#else
#define FAULTMARK_TRIVIALLY_DESTRUCTIBLE(T) __is_trivially_destructible(T)
#endif

namespace faultmark {

namespace detail {

// At least `needed`, and at least twice `capacity`.
std::size_t vec_next_capacity(std::size_t capacity, std::size_t needed);
// Uninitialised room for `count` elements of `size` bytes in the current arena; throws
// std::bad_alloc when there is none.
void* vec_allocate(std::size_t count, std::size_t size);
// Room for `capacity` elements holding a bytewise copy of the `count` elements at `data`, which
// are then left behind; the builds for tests check that the room grows in its own arena.
void* vec_reallocate(const void* data, std::size_t count, std::size_t capacity, std::size_t size);
#ifdef FAULTMARK_CHECKED
// Whether `at` lies among the `count` elements of `size` bytes at `data`.
bool vec_holds(const void* data, std::size_t count, std::size_t size, const void* at);
#endif
// A fresh allocation holding a bytewise copy of `count` elements.
void* vec_copy(const void* data, std::size_t count, std::size_t size);
// Copies `count` elements bytewise to `to`, uninitialised room that does not overlap `data`.
void vec_copy_to(void* to, const void* data, std::size_t count, std::size_t size);

// The part of an array that does not depend on its element type: the room and what is done to
// it bytewise. Each array type's own members call these, compiled once in vec.cpp, and are
// otherwise inlined: without an optimiser every member of a template is compiled again for every
// element type, and in both units of the build script.
class VecRoom {
 protected:
  FAULTMARK_INLINE VecRoom() = default;
  VecRoom(VecRoom&& other) noexcept;
  // A bytewise copy of `other`'s elements, of `size` bytes each; empty for a `size` of 0 (the
  // elements are then copied one by one).
  VecRoom(const VecRoom& other, std::size_t size);
  void swap(VecRoom& other) noexcept;
  // Takes `other`'s room, and leaves it empty.
  void take(VecRoom& other) noexcept;
  void grow_to(std::size_t capacity, std::size_t size);
  // Room for one more element at the end, counted in the size; grows the room when it is full.
  void* add_slot(std::size_t size);
  // Appends a bytewise copy of the `size` bytes at `value`, which may be an element.
  void add_bytes(const void* value, std::size_t size);

  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace detail

template <class T>
class Vec : private detail::VecRoom {
  static constexpr bool trivial = __is_trivially_copyable(T);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  FAULTMARK_INLINE Vec() = default;
  explicit Vec(std::size_t count) {
    reserve(count);
    while (size_ < count) new (items() + size_++) T();
  }
  Vec(std::size_t count, const T& value) { resize(count, value); }
  Vec(std::initializer_list<T> init) {
    reserve(init.size());
    for (const T& v : init) new (items() + size_++) T(v);
  }
  Vec(const Vec& other) : VecRoom(other, trivial ? sizeof(T) : 0) {
    if constexpr (!trivial) {
      reserve(other.size_);
      for (const T& v : other) new (items() + size_++) T(v);
    }
  }
  FAULTMARK_INLINE Vec(Vec&& other) noexcept : VecRoom(static_cast<VecRoom&&>(other)) {}
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      // The room is replaced, as if it grew.
      FAULTMARK_ASSERT(other.size_ == 0 || detail::room_in_current_arena(data_),
                       "an array grows only in the arena its room came from");
      Vec copy(other);
      swap(copy);
    }
    return *this;
  }
  FAULTMARK_INLINE Vec& operator=(Vec&& other) noexcept {
    take(other);
    return *this;
  }

  FAULTMARK_INLINE void swap(Vec& other) noexcept { VecRoom::swap(other); }

  FAULTMARK_INLINE std::size_t size() const { return size_; }
  FAULTMARK_INLINE bool empty() const { return size_ == 0; }
  FAULTMARK_INLINE std::size_t capacity() const { return cap_; }
  FAULTMARK_INLINE T* data() { return items(); }
  FAULTMARK_INLINE const T* data() const { return items(); }
  FAULTMARK_INLINE T* begin() { return items(); }
  FAULTMARK_INLINE T* end() { return items() + size_; }
  FAULTMARK_INLINE const T* begin() const { return items(); }
  FAULTMARK_INLINE const T* end() const { return items() + size_; }
  FAULTMARK_INLINE T& operator[](std::size_t i) {
    FAULTMARK_ASSERT(i < size_, "Vec: position past the end");
    return items()[i];
  }
  FAULTMARK_INLINE const T& operator[](std::size_t i) const {
    FAULTMARK_ASSERT(i < size_, "Vec: position past the end");
    return items()[i];
  }
  FAULTMARK_INLINE T& front() {
    FAULTMARK_ASSERT(size_ > 0, "Vec: front of an empty array");
    return items()[0];
  }
  FAULTMARK_INLINE const T& front() const {
    FAULTMARK_ASSERT(size_ > 0, "Vec: front of an empty array");
    return items()[0];
  }
  FAULTMARK_INLINE T& back() {
    FAULTMARK_ASSERT(size_ > 0, "Vec: back of an empty array");
    return items()[size_ - 1];
  }
  FAULTMARK_INLINE const T& back() const {
    FAULTMARK_ASSERT(size_ > 0, "Vec: back of an empty array");
    return items()[size_ - 1];
  }

  FAULTMARK_INLINE void reserve(std::size_t capacity) {
    if (capacity > cap_) grow_to(capacity);
  }

  FAULTMARK_INLINE void push_back(const T& value) {
    if constexpr (trivial) {
      add_bytes(&value, sizeof(T));
    } else {
      emplace_back(value);
    }
  }
  FAULTMARK_INLINE void push_back(T&& value) {
    if constexpr (trivial) {
      add_bytes(&value, sizeof(T));
    } else {
      emplace_back(move(value));
    }
  }
  FAULTMARK_INLINE T& emplace_back() { return *new (slot()) T(); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == cap_) {
      // The arguments may refer into the array: build the element before it moves.
      T made(forward<Args>(args)...);
      return *new (slot()) T(move(made));
    }
    return *new (items() + size_++) T(forward<Args>(args)...);
  }
  FAULTMARK_INLINE void pop_back() {
    FAULTMARK_ASSERT(size_ > 0, "Vec: pop_back of an empty array");
    --size_;
  }
  FAULTMARK_INLINE void clear() { size_ = 0; }
  // `value` is a copy: it may be an element.
  void resize(std::size_t count, T value) {
    if (size_ > count) size_ = count;
    // Geometric, so that growing one element at a time stays linear.
    if (count > cap_) grow_to(detail::vec_next_capacity(cap_, count));
    if constexpr (trivial) {
      while (size_ < count) items()[size_++] = value;
    } else {
      while (size_ < count) new (items() + size_++) T(value);
    }
  }
  void assign(std::size_t count, T value) {
    clear();
    resize(count, value);
  }

  // Copies [first, last) in before `pos`; returns the position of the first copy.
  T* insert(const T* pos, const T* first, const T* last) {
    FAULTMARK_ASSERT(detail::vec_holds(data_, size_ + 1, sizeof(T), pos), "Vec: position outside the array");
    const std::size_t at = static_cast<std::size_t>(pos - items());
    const std::size_t old_size = size_;
    const std::size_t count = static_cast<std::size_t>(last - first);
    FAULTMARK_ASSERT(count == 0 || !detail::vec_holds(data_, cap_, sizeof(T), first),
                     "Vec: insert of a range of the array itself");
    if (size_ + count > cap_) grow_to(detail::vec_next_capacity(cap_, size_ + count));
    if constexpr (trivial) {
      detail::vec_copy_to(items() + size_, first, count, sizeof(T));
      size_ += count;
    } else {
      for (; first != last; ++first) new (items() + size_++) T(*first);
    }
    rotate_back(at, old_size);
    return items() + at;
  }
  T* insert(const T* pos, T value) {
    FAULTMARK_ASSERT(detail::vec_holds(data_, size_ + 1, sizeof(T), pos), "Vec: position outside the array");
    const std::size_t at = static_cast<std::size_t>(pos - items());
    emplace_back(move(value));
    rotate_back(at, size_ - 1);
    return items() + at;
  }

  bool operator==(const Vec& other) const {
    if (size_ != other.size_) return false;
    for (std::size_t i = 0; i < size_; ++i) {
      if (!(items()[i] == other.items()[i])) return false;
    }
    return true;
  }
  bool operator!=(const Vec& other) const { return !(*this == other); }

 private:
  FAULTMARK_INLINE T* items() const { return static_cast<T*>(data_); }
  // Bytewise, whatever the element type: see the note atop this file.
  FAULTMARK_INLINE void grow_to(std::size_t capacity) {
    static_assert(FAULTMARK_TRIVIALLY_DESTRUCTIBLE(T), "elements are never destroyed");
    VecRoom::grow_to(capacity, sizeof(T));
  }
  FAULTMARK_INLINE void* slot() {
    static_assert(FAULTMARK_TRIVIALLY_DESTRUCTIBLE(T), "elements are never destroyed");
    return add_slot(sizeof(T));
  }
  // Moves the elements from `from` to the end in front of those from `at`, keeping each run's
  // order: three reversals, linear.
  void rotate_back(std::size_t at, std::size_t from) {
    if (at == from) return;  // appended at the end: already in place
    reverse(at, from);
    reverse(from, size_);
    reverse(at, size_);
  }
  void reverse(std::size_t lo, std::size_t hi) {
    T* data = items();
    while (lo + 1 < hi) {
      --hi;
      T kept(move(data[lo]));
      data[lo] = move(data[hi]);
      data[hi] = move(kept);
      ++lo;
    }
  }
};

}  // namespace faultmark
