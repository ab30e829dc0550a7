// faultmark-scaling: how the derive's time grows with each huge input of the robustness tests.
//
//     faultmark-scaling [REPEATS]
//
// Every family of tests/cpp/support/huge_inputs.hpp is lexed at three sizes, a factor of ten
// apart, outside the timed loop; the loop is one derive (parse, model, validate, generate), the
// best of REPEATS runs. A linear path grows about 10x per step; much more is a quadratic path.
// The deep families are timed past the depth limit (the error path) and, for the nesting that
// the derive accepts, inside a message argument.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../tests/cpp/support/huge_inputs.hpp"
#include "lexer/lexer.hpp"
#include "lib.hpp"

namespace {

namespace fm = faultmark;

struct Family {
  const char* name;
  std::function<std::string(std::size_t)> make;
  std::size_t largest;
};

double best_seconds(const fm::tok::TokenStream& input, int repeats, std::size_t& out_tokens) {
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    fm::Arena texts;
    fm::ArenaScope scope(texts);
    const auto start = std::chrono::steady_clock::now();
    const fm::tok::TokenStream out = fm::derive_error(input);
    const auto end = std::chrono::steady_clock::now();
    out_tokens = out.size();
    best = std::min(best, std::chrono::duration<double>(end - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::vector<Family> families = {
      {"enum variants", huge::enum_variants, 100000},
      {"struct fields", huge::struct_fields, 100000},
      {"message placeholders", huge::message_placeholders, 100000},
      {"unclosed placeholders",
       [](std::size_t n) { return "#[error(\"" + huge::repeat("{f0", n) + "}\")] struct S { f0: u8 }"; }, 100000},
      {"generic parameters", huge::generic_parameters, 10000},
      {"attribute tokens", huge::attribute_tokens, 1000000},
      {"message argument nesting", huge::message_argument_nesting, 100000},
      {"foreign attribute nesting", huge::foreign_attribute_nesting, 100000},
      {"field type nesting (refused)", [](std::size_t n) { return huge::field_type_nesting("(", ")", n); }, 100000},
      {"field type Option<> nesting (refused)",
       [](std::size_t n) { return huge::field_type_nesting("Option<", ">", n); }, 100000},
  };
  std::printf("%-38s %10s %10s %12s %10s\n", "family", "size", "tokens in", "seconds", "x per 10x");
  for (const Family& family : families) {
    double previous = 0;
    for (std::size_t n = family.largest / 100; n <= family.largest; n *= 10) {
      fm::lex::SpanTable spans;
      fm::Result<fm::tok::TokenStream> lexed = fm::lex::lex(family.make(n), spans);
      if (!lexed) {
        std::fprintf(stderr, "%s: the input does not lex\n", family.name);
        return 1;
      }
      std::size_t out_tokens = 0;
      const double seconds = best_seconds(*lexed, repeats, out_tokens);
      if (previous > 0) {
        std::printf("%-38s %10zu %10zu %12.6f %10.1f\n", family.name, n, lexed->size(), seconds, seconds / previous);
      } else {
        std::printf("%-38s %10zu %10zu %12.6f %10s\n", family.name, n, lexed->size(), seconds, "");
      }
      previous = seconds;
    }
  }
  return 0;
}
