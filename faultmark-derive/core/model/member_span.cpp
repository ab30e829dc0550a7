// The span of a member. A named member points at its identifier; a tuple member has no token of
// its own in the source, so it carries the span inherited when the model was built.
#include "member_span.hpp"

namespace faultmark {

tok::Span member_span(const Member& member) { return member.named ? member.ident.span : member.span; }

}  // namespace faultmark
