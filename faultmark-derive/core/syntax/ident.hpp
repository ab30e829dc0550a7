// The identifier test: whether an identifier token can name a field or a path segment.
#pragma once

#include "../tokens/token.hpp"

namespace faultmark::syn {

// False for `_` and the language's keywords and reserved words; true for every other
// identifier and for every raw identifier (`r#type`). False for tokens that are not identifiers.
bool passes_ident_test(const tok::Token& token);

// The identifier test for a name the compiler has already parsed in the user's edition before
// the derive sees it (the type's, its variants' and its fields'): true also for the words that
// are keywords only from edition 2018 on (`async`, `await`, `dyn`, `try`), which can reach us as
// names only from 2015 code, where they are identifiers.
bool passes_declared_name_test(const tok::Token& token);

}  // namespace faultmark::syn
