// Placeholder until shorthand expansion lands.
#include "fmt.hpp"

namespace faultmark {

void expand_shorthand(Display&, const std::vector<Field>&) {}

}  // namespace faultmark
