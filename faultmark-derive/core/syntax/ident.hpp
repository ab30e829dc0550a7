// The identifier test: whether an identifier token can name a field or a path segment.
#pragma once

#include "../tokens/token.hpp"

namespace faultmark::syn {

// False for `_` and the language's keywords and reserved words; true for every other
// identifier and for every raw identifier (`r#type`). False for tokens that are not identifiers.
bool passes_ident_test(const tok::Token& token);

}  // namespace faultmark::syn
