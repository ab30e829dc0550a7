// Error construction.
//
// Every error made here holds exactly one message; nothing here joins errors.
#include "error.hpp"

#include "move.hpp"

namespace faultmark {

Error error_at(tok::Span span, Str text) {
  Error error;
  error.messages.push_back(Message{move(text), span, span});
  return error;
}

Status ok() { return Status(Unit{}); }

void value_of_error() { throw InternalError{"the value of an error was asked for"}; }

}  // namespace faultmark
