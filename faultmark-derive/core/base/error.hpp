// Errors as values.
//
// An error holds one or more messages, each with a start and an end span; nothing is thrown
// between modules. `Result<T>` carries a value or an error and the caller passes the first error
// straight up. Turning an error into compiler output (one `compile_error!` per message) is done in
// one place, by the driver.
#pragma once

#include "move.hpp"
#include "span.hpp"
#include "str.hpp"
#include "vec.hpp"

namespace faultmark {

struct Message {
  Str text;
  tok::Span start = tok::call_site;
  tok::Span end = tok::call_site;
};

struct Error {
  Vec<Message> messages;
};

// One message at one span.
Error error_at(tok::Span span, Str text);
// One message from `start` to `end`.
Error error_between(tok::Span start, tok::Span end, Str text);

struct Unit {};

// Throws the InternalError of a value asked of an error.
[[noreturn]] void value_of_error();

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(move(value)), ok_(true) {}       // NOLINT: implicit by design
  Result(Error error) : error_(move(error)), ok_(false) {}  // NOLINT: implicit by design

  FAULTMARK_INLINE bool ok() const { return ok_; }
  FAULTMARK_INLINE explicit operator bool() const { return ok_; }

  // The value; asking an error for one is a bug of ours (an InternalError), not a default.
  T& value() {
    if (!ok_) value_of_error();
    return value_;
  }
  const T& value() const {
    if (!ok_) value_of_error();
    return value_;
  }
  FAULTMARK_INLINE T& operator*() { return value(); }
  FAULTMARK_INLINE const T& operator*() const { return value(); }
  FAULTMARK_INLINE T* operator->() { return &value(); }
  FAULTMARK_INLINE const T* operator->() const { return &value(); }

  FAULTMARK_INLINE Error& error() { return error_; }
  FAULTMARK_INLINE const Error& error() const { return error_; }

 private:
  T value_{};
  Error error_;
  bool ok_;
};

// A broken invariant of our own (a bug, never the user's input). It is thrown, and caught only
// at the C boundary, which turns it into an "internal error in derive(Error): ..." compile error.
struct InternalError {
  const char* what;
};

// Success or one error.
using Status = Result<Unit>;
Status ok();

}  // namespace faultmark

// The syntax layer names them as its own.
namespace faultmark::syn {
using faultmark::Error;
using faultmark::error_at;
using faultmark::InternalError;
using faultmark::Message;
using faultmark::ok;
using faultmark::Result;
using faultmark::Status;
using faultmark::Unit;
}  // namespace faultmark::syn
