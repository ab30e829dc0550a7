// Token texts of static storage.
#include "text.hpp"

namespace faultmark::tok {

StrView char_text(char c) {
  static constexpr auto table = [] {
    struct Chars {
      char c[256];
    } chars{};
    for (int i = 0; i < 256; ++i) chars.c[i] = static_cast<char>(i);
    return chars;
  }();
  return {&table.c[static_cast<unsigned char>(c)], 1};
}

}  // namespace faultmark::tok
