// Error construction.
//
// Every error made here holds exactly one message; nothing here joins errors.
#include "error.hpp"

#include "move.hpp"

namespace faultmark {

Error error_at(tok::Span span, Str text) { return error_between(span, span, move(text)); }

Error error_between(tok::Span start, tok::Span end, Str text) {
  Error error;
  error.messages.push_back(Message{move(text), start, end});
  return error;
}

Status ok() { return Status(Unit{}); }

void value_of_error() { throw InternalError{"the value of an error was asked for"}; }

}  // namespace faultmark
