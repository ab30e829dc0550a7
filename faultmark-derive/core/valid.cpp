// Placeholder until validation lands.
#include "valid.hpp"

namespace faultmark {

Status validate(const Input&) { return syn::ok(); }

}  // namespace faultmark
