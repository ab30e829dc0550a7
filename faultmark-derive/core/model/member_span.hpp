// The span of a field's member, given to errors and generated tokens about that field.
#pragma once

#include "ast.hpp"

namespace faultmark {

// The identifier's span for a named member, the index's span for an unnamed one.
tok::Span member_span(const Member& member);

}  // namespace faultmark
