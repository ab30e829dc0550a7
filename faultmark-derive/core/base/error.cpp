// Error construction.
//
// Every error the syntax layer makes holds exactly one message; nothing here joins errors. A
// message placed on a node spans its first to its last token tree, which is what a user sees
// underlined, so the range's own first/last tree spans are used rather than token positions.
#include "error.hpp"

#include <utility>

namespace faultmark::syn {

Error error_at(tok::Span span, std::string text) {
  Error error;
  error.messages.push_back(Message{std::move(text), span, span});
  return error;
}

Error error_spanned(tok::Range range, std::string text) {
  // Both ends are the call site for an empty range, and the same span for a single tree.
  Error error;
  error.messages.push_back(Message{std::move(text), range.first_span(), range.last_span()});
  return error;
}

}  // namespace faultmark::syn
