// The error path: one compile_error! per message, then placeholder Error and Display impls that
// keep the type implementing both traits (so the user sees the one real error, not a cascade).
#include <gtest/gtest.h>

#include <string>

#include "support/expand_fixture.hpp"

namespace {

namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

TEST(Fallback, MisplacedAttributeGivesOneErrorAndBothPlaceholders) {
  const Expanded e = expand(
      "#[source]\n"
      "#[error(\"x\")]\n"
      "struct E { a: u8 }\n");
  EXPECT_EQ(e.text(), canon_rust(R"(
    compile_error! { "not expected here; the #[source] attribute belongs on a specific field" }
    #[automatically_derived]
    impl faultmark::__private::Error for E
    where
        for<'workaround> E: ::core::fmt::Debug,
    {}
    #[automatically_derived]
    impl ::core::fmt::Display for E {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            ::core::unreachable!()
        }
    }
  )"));
  // The error covers the attribute from `#` to its closing `]`.
  EXPECT_EQ(e.spans("compile_error ! {"), "[compile_error !]@1:1-1:2 [{]@1:2-1:10");
  EXPECT_EQ(span_runs(tok::Range{e.out.begin() + 3, e.out.begin() + 4}, e.parsed.fixture),
            "[\"not expected here; "
            "the #[source] attribute belongs on a specific field\"]@1:2-1:10");
  EXPECT_EQ(e.spans("for E"), "[for]@call_site [E]@3:8-3:9");
}

TEST(Fallback, UnionIsRejectedOnTheWholeInputWithPlaceholders) {
  const Expanded e = expand(
      "#[error(\"x\")]\n"
      "union U<T> { a: T }\n");
  EXPECT_EQ(e.text(), canon_rust(R"(
    compile_error! { "union as errors are not supported" }
    #[automatically_derived]
    impl<T> faultmark::__private::Error for U<T>
    where
        for<'workaround> U<T>: ::core::fmt::Debug,
    {}
    #[automatically_derived]
    impl<T> ::core::fmt::Display for U<T> {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            ::core::unreachable!()
        }
    }
  )"));
  EXPECT_EQ(e.spans("compile_error ! {"), "[compile_error !]@1:1-1:2 [{]@2:12-2:20");
}

TEST(Fallback, PlaceholdersDropDefaultsAndKeepBounds) {
  const std::string text = expand("#[source] struct Wrapper<'a, T: Clone = u8> { r: &'a T }").text();
  EXPECT_TRUE(contains(text, canon_rust("impl<'a, T: Clone> faultmark::__private::Error for Wrapper<'a, T> "
                                        "where for<'workaround> Wrapper<'a, T>: ::core::fmt::Debug, {}")));
  EXPECT_TRUE(contains(text, canon_rust("impl<'a, T: Clone> ::core::fmt::Display for Wrapper<'a, T> {")));
  EXPECT_FALSE(contains(text, "u8"));
}

TEST(Fallback, OwnPredicatesComeFirstWithExactlyOneComma) {
  struct Case {
    const char* clause;
    const char* display_clause;
  };
  const Case cases[] = {{"where T: Clone", "where T: Clone"},
                        {"where T: Clone,", "where T: Clone,"},
                        {"where T: Clone, U: Copy", "where T: Clone, U: Copy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clause);
    const std::string text = expand(std::string("#[source] struct E<T, U> ") + c.clause + " { a: T, b: U }").text();
    const std::string own = std::string(c.clause).back() == ',' ? c.clause : std::string(c.clause) + ",";
    EXPECT_TRUE(contains(text, canon_rust("impl<T, U> faultmark::__private::Error for E<T, U> " + own +
                                          " for<'workaround> E<T, U>: ::core::fmt::Debug, {}")))
        << text;
    EXPECT_TRUE(contains(
        text, canon_rust(std::string("impl<T, U> ::core::fmt::Display for E<T, U> ") + c.display_clause + " {")))
        << text;
  }
  // A `where` without predicates prints as no clause at all.
  const std::string empty = expand("#[source] struct E<T> where { a: T }").text();
  EXPECT_TRUE(contains(
      empty,
      canon_rust("impl<T> faultmark::__private::Error for E<T> where for<'workaround> E<T>: ::core::fmt::Debug, {}")));
  EXPECT_TRUE(contains(empty, canon_rust("impl<T> ::core::fmt::Display for E<T> {")));
}

TEST(Fallback, ErrorOnOneIdentifierStartsAndEndsThere) {
  const Expanded e = expand("#[error]\nstruct E;\n");
  EXPECT_TRUE(contains(
      e.text(), canon_rust(R"(compile_error! { "expected attribute arguments in parentheses: #[error(...)]" })")));
  EXPECT_EQ(e.spans("compile_error ! {"), "[compile_error ! {]@1:3-1:8");
}

TEST(Fallback, EveryMessageBecomesOneInvocationInOrder) {
  const ParsedFixture p = parse_fixture("struct E;");
  syn::Error error;
  error.messages.push_back(syn::Message{"first", 1, 1});
  error.messages.push_back(syn::Message{"second \"quoted\"", 1, 1});
  const tok::TokenStream out = faultmark::fallback(p.input, error);
  EXPECT_EQ(canon(out), canon_rust(R"(
    compile_error! { "first" }
    compile_error! { "second \"quoted\"" }
    #[automatically_derived]
    impl faultmark::__private::Error for E where for<'workaround> E: ::core::fmt::Debug, {}
    #[automatically_derived]
    impl ::core::fmt::Display for E {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            ::core::unreachable!()
        }
    }
  )"));
}

TEST(Fallback, CompileErrorTokenForm) {
  // At a user's token the macro is named alone: a `::core` path in the user's context would be
  // a path from the crate root under edition 2015. The name and `!` carry the start span, the
  // braces and the literal the end span.
  syn::Error error;
  // No source stands behind 3 and 4; being distinct, they show which span each token received.
  error.messages.push_back(syn::Message{"m", 3, 4});
  tok::TokenStream out;
  faultmark::compile_errors(error, out);
  EXPECT_EQ(compact(out), "id:compile_error p:! { lit:\"m\" }");
  // The stream is flat, so both braces count as tokens. The size is asserted first because the
  // loops below index up to it.
  ASSERT_EQ(out.size(), 5u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(out.tokens[i].span, 3u) << i;
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(out.tokens[i].span, 4u) << i;
  EXPECT_EQ(out.tokens[2].span_open, 4u);

  // At the call site, which resolves in the derive's own edition, the path is absolute. Each
  // `::` is a Joint then an Alone colon.
  syn::Error at_call_site;
  // The start span alone selects the absolute path; the end span is still 4.
  at_call_site.messages.push_back(syn::Message{"m", tok::call_site, 4});
  tok::TokenStream absolute;
  faultmark::compile_errors(at_call_site, absolute);
  EXPECT_EQ(compact(absolute), "pj:: p:: id:core pj:: p:: id:compile_error p:! { lit:\"m\" }");
  // Each `::` is two tokens, so the start span covers 2 + 1 + 2 + 1 + 1 = 7, and the braces and
  // literal are the last three.
  ASSERT_EQ(absolute.size(), 10u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(absolute.tokens[i].span, tok::call_site) << i;
  for (std::size_t i = 7; i < 10; ++i) EXPECT_EQ(absolute.tokens[i].span, 4u) << i;
}

}  // namespace
