// The expression scanner: steps over one format-argument expression without understanding it,
// stopping in front of the comma that ends it.
#pragma once

#include "syntax/cursor.hpp"

namespace faultmark {

Status scan_expr(syn::Cursor& input);

}  // namespace faultmark
