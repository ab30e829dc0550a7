// Generic parameters and where clauses as parsed from derive inputs, and their split into the
// three impl-header forms, compared as printed text and, where it matters, span by span.
#include <gtest/gtest.h>

#include <string>

#include "support/model_fixture.hpp"
#include "syntax/derive.hpp"
#include "syntax/generics.hpp"

namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

namespace {

// One row: an item to parse and the three printed forms its generics must split into. The expected
// texts go through `rust_text`, so their spacing is free; an empty string means the form has no
// tokens.
struct SplitCase {
  const char* item;
  const char* impl_generics;
  const char* ty_generics;
  const char* where_clause;
};

// Pins the rules of the split. Lifetimes come before type and const parameters, with the order
// inside both groups kept; defaults are dropped; the type form holds bare names. With `<T: ?Sized
// + 'a, const N: usize = 3, 'a: 'b + 'c, 'b>` the two lifetimes move to the front, `= 3`
// disappears, and the type form is `<'a, 'b, T, N>`. A `where` without predicates splits to
// nothing, while a trailing comma after a predicate stays.
TEST(SyntaxGenerics, SplitForImplTable) {
  const SplitCase cases[] = {
      {"struct S;", "", "", ""},
      {"struct S<>;", "", "", ""},
      {"struct Wrapper<'a, T: Clone = u8>;", "<'a, T: Clone>", "<'a, T>", ""},
      {"struct S<T, 'a>;", "<'a, T>", "<'a, T>", ""},
      {"struct S<T: ?Sized + 'a, const N: usize = 3, 'a: 'b + 'c, 'b>;",
       "<'a: 'b + 'c, 'b, T: ?Sized + 'a, const N: usize>", "<'a, 'b, T, N>", ""},
      {"struct S<#[attr] T = u8, #[cfg(x)] 'a>;", "<#[cfg(x)] 'a, #[attr] T>", "<'a, T>", ""},
      {"struct S<const N: usize = { 1 + 2 }, const M: i8 = -1, const B: bool = true, const C: u8 = K>;",
       "<const N: usize, const M: i8, const B: bool, const C: u8>", "<N, M, B, C>", ""},
      {"struct S<T: for<'b> Fn(&'b u8) -> u8 + Send>;", "<T: for<'b> Fn(&'b u8) -> u8 + Send>", "<T>", ""},
      {"struct S<T: Into<Vec<u8>>= Vec<u8>>;", "<T: Into<Vec<u8>>>", "<T>", ""},
      {"struct S<T: Iterator<Item = Vec<u8>>>;", "<T: Iterator<Item = Vec<u8>>>", "<T>", ""},
      {"struct S<T,>;", "<T>", "<T>", ""},
      {"struct S<T:, 'a:>;", "<'a:, T:>", "<'a, T>", ""},
      {"struct E<T> where T: Clone {}", "<T>", "<T>", "where T: Clone"},
      {"struct E<T> where T: Clone, {}", "<T>", "<T>", "where T: Clone,"},
      {"struct E<T> where {}", "<T>", "<T>", ""},
      {"struct S<T>(T) where T: X;", "<T>", "<T>", "where T: X"},
      {"struct S<T> where T: X;", "<T>", "<T>", "where T: X"},
      {"enum E<'a, T> where for<'x> &'x T: Debug, 'a: 'static, T: 'a + ?Sized, {}", "<'a, T>", "<'a, T>",
       "where for<'x> &'x T: Debug, 'a: 'static, T: 'a + ?Sized,"},
      {"union U<T: Copy> where T: Send { a: T }", "<T: Copy>", "<T>", "where T: Send"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.item);
    ParseAttempt p = try_parse(c.item);
    // The assertion must come before `p.input->`, which needs a parsed value. It also ends the
    // whole test, so the rows after a broken one are not run.
    ASSERT_TRUE(p.input.ok()) << p.outcome();
    syn::SplitGenerics split = syn::split_for_impl(p.input->generics);
    EXPECT_EQ(text(split.impl_generics), rust_text(c.impl_generics));
    EXPECT_EQ(text(split.ty_generics), rust_text(c.ty_generics));
    EXPECT_EQ(text(split.where_clause), rust_text(c.where_clause));
  }
}

// Checks where the tokens of the reordered list come from: those copied from the input keep its
// positions, so errors still point at the user's source, and a comma made by the split has no
// source position of its own.
TEST(SyntaxGenerics, SplitKeepsInputSpansAndGivesNewCommasTheCallSite) {
  ParseAttempt p = try_parse("struct S<T: Clone = u8, 'a>;");
  ASSERT_TRUE(p.input.ok()) << p.outcome();
  syn::SplitGenerics split = syn::split_for_impl(p.input->generics);
  const faultmark::Vec<tok::Token>& impl = split.impl_generics.tokens;
  // The text is asserted first because the checks below use fixed indexes. A lifetime is two
  // tokens, so the list reads `<` 0, `'` 1, `a` 2, `,` 3, `T` 4, `:` 5, `Clone` 6, `>` 7.
  ASSERT_EQ(text(split.impl_generics), rust_text("<'a, T: Clone>"));
  EXPECT_EQ(p.fixture.span(impl[0].span), "1:9-1:10");       // the input's `<`
  EXPECT_EQ(p.fixture.span(impl[2].span), "1:26-1:27");      // `a` of `'a`
  EXPECT_EQ(impl[3].span, tok::call_site);                   // the new comma
  EXPECT_EQ(p.fixture.span(impl[4].span), "1:10-1:11");      // `T`
  EXPECT_EQ(p.fixture.span(impl.back().span), "1:27-1:28");  // the input's `>`
  // The input's `>;` is Joint; the copy must not glue to what the impl header writes next.
  EXPECT_EQ(impl.back().spacing(), tok::Spacing::Alone);
}

// Moving lifetimes to the front can change the token right after `<`, so its spacing has to be
// worked out anew. In the first row `<` stands before `#` in the input but before `'b` in the
// result. Lexing the expected text directly gives the spacing to compare with.
TEST(SyntaxGenerics, OpeningBracketIsSpacedForWhatNowFollowsIt) {
  // As the lexer (and the compiler) space them: Joint before `#`, Alone before a lifetime.
  const char* cases[][2] = {
      {"struct S<#[a] T, 'b>;", "<'b, #[a] T>"},
      {"struct S<T, #[a] 'b>;", "<#[a] 'b, T>"},
      {"struct S<'a, T>;", "<'a, T>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    ParseAttempt p = try_parse(c[0]);
    ASSERT_TRUE(p.input.ok()) << p.outcome();
    syn::SplitGenerics split = syn::split_for_impl(p.input->generics);
    Fixture expected = lex_fixture(c[1]);
    // Equal sizes are asserted so that one index is valid in both streams in the loop below.
    ASSERT_EQ(split.impl_generics.size(), expected.tokens.size());
    for (std::size_t i = 0; i < expected.tokens.size(); ++i) {
      // Spacing is compared on punctuation alone, so other tokens are skipped before `spacing()`
      // is asked for.
      if (!expected.tokens.tokens[i].is_punct()) continue;
      EXPECT_EQ(split.impl_generics.tokens[i].spacing(), expected.tokens.tokens[i].spacing()) << i;
    }
  }
}

// Checks the ranges a parsed parameter records: the whole parameter, the part before the default,
// the name and the default value.
TEST(SyntaxGenerics, ParameterRanges) {
  ParseAttempt p = try_parse("struct S<#[a] 'x: 'y, 'y, T: Clone = Vec<u8>, const N: usize = 3>;");
  ASSERT_TRUE(p.input.ok()) << p.outcome();
  const syn::Generics& g = p.input->generics;
  EXPECT_EQ(text(g.tokens), rust_text("<#[a] 'x: 'y, 'y, T: Clone = Vec<u8>, const N: usize = 3>"));
  ASSERT_EQ(g.params.size(), 4u);
  // `head` is the parameter without its default, with attributes and bounds kept. For a lifetime
  // `name` includes the apostrophe and `ident` does not: `'x` against `x`. For a const parameter
  // `name` leaves out the `const` keyword.
  struct Expect {
    syn::ParamKind kind;
    const char* tokens;
    const char* head;
    const char* name;
    const char* ident;
    const char* default_value;
  };
  const Expect expected[] = {
      {syn::ParamKind::Lifetime, "#[a] 'x: 'y", "#[a] 'x: 'y", "'x", "x", ""},
      {syn::ParamKind::Lifetime, "'y", "'y", "'y", "y", ""},
      {syn::ParamKind::Type, "T: Clone = Vec<u8>", "T: Clone", "T", "T", "Vec<u8>"},
      {syn::ParamKind::Const, "const N: usize = 3", "const N: usize", "N", "N", "3"},
  };
  for (std::size_t i = 0; i < g.params.size(); ++i) {
    SCOPED_TRACE(expected[i].tokens);
    const syn::GenericParam& param = g.params[i];
    EXPECT_EQ(param.kind, expected[i].kind);
    EXPECT_EQ(text(param.tokens), rust_text(expected[i].tokens));
    EXPECT_EQ(text(param.head), rust_text(expected[i].head));
    EXPECT_EQ(text(param.name), rust_text(expected[i].name));
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(param.ident, nullptr);
    EXPECT_EQ(param.ident->text, expected[i].ident);
    EXPECT_EQ(text(param.default_value), rust_text(expected[i].default_value));
  }
  EXPECT_TRUE(g.has_type_params());
  // Lifetime and const parameters do not count as type parameters, so a list made of just these
  // two answers false.
  ParseAttempt none = try_parse("struct S<'a, const N: u8>;");
  ASSERT_TRUE(none.input.ok());
  EXPECT_FALSE(none.input->generics.has_type_params());
}

// Covers the four states of a where clause: with predicates, with a trailing comma, with the
// keyword alone, and absent. The separating commas belong to the clause's tokens but to none of
// the predicates.
TEST(SyntaxGenerics, WhereClauseRecord) {
  ParseAttempt p = try_parse("struct S<T> where T: Clone, for<'a> &'a T: Debug, 'b: 'c { a: T }");
  ASSERT_TRUE(p.input.ok()) << p.outcome();
  const syn::WhereClause& w = p.input->generics.where_clause;
  ASSERT_TRUE(w.present());
  EXPECT_EQ(w.where_token->text, "where");
  EXPECT_EQ(text(w.tokens), rust_text("where T: Clone, for<'a> &'a T: Debug, 'b: 'c"));
  ASSERT_EQ(w.predicates.size(), 3u);
  EXPECT_EQ(text(w.predicates[0]), rust_text("T: Clone"));
  EXPECT_EQ(text(w.predicates[1]), rust_text("for<'a> &'a T: Debug"));
  EXPECT_EQ(text(w.predicates[2]), rust_text("'b: 'c"));
  EXPECT_FALSE(w.trailing_comma);

  ParseAttempt trailing = try_parse("struct S<T> where T: Clone, { a: T }");
  ASSERT_TRUE(trailing.input.ok());
  EXPECT_TRUE(trailing.input->generics.where_clause.trailing_comma);
  EXPECT_EQ(trailing.input->generics.where_clause.predicates.size(), 1u);

  // A bare `where` is still present and keeps its keyword token, although it has no predicates.
  // `split_for_impl` prints nothing for the same form, so `present()` alone does not tell whether
  // there is anything to emit.
  ParseAttempt empty = try_parse("struct S where {}");
  ASSERT_TRUE(empty.input.ok());
  EXPECT_TRUE(empty.input->generics.where_clause.present());
  EXPECT_TRUE(empty.input->generics.where_clause.predicates.empty());
  EXPECT_EQ(text(empty.input->generics.where_clause.tokens), "where");

  ParseAttempt absent = try_parse("struct S<T> { a: T }");
  ASSERT_TRUE(absent.input.ok());
  EXPECT_FALSE(absent.input->generics.where_clause.present());
  // The three tokens are `<`, `T` and `>`: the angle brackets are part of the stored range.
  EXPECT_TRUE(absent.input->generics.tokens.size() == 3);
}

// Calls both parsers directly on one shared cursor. The first must leave it at `where` for the
// second to find its clause, and the second must stop before the braces.
TEST(SyntaxGenerics, ParseGenericsAndWhereClauseOnTheirOwn) {
  Fixture f = lex_fixture("<T: A<B>> where T: C { }");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  syn::Result<syn::Generics> g = syn::parse_generics(c);
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g->params.size(), 1u);
  syn::Result<syn::WhereClause> w = syn::parse_where_clause(c);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(text(w->tokens), rust_text("where T: C"));
  EXPECT_EQ(text(c.rest()), "{ }");

  // Both parts are optional: without `<` or `where` the parsers succeed with an empty result and
  // do not move the cursor.
  Fixture none = lex_fixture("{ }");
  syn::Cursor d = syn::Cursor::over(none.tokens);
  EXPECT_TRUE(syn::parse_generics(d)->tokens.empty());
  EXPECT_FALSE(syn::parse_where_clause(d)->present());
  EXPECT_EQ(d.position(), none.tokens.begin());
}

// `error` is the message followed by the spans of the first and last offending token, which are
// the same span twice when one token is at fault.
struct ErrorCase {
  const char* item;
  const char* error;
};

// Checks message and position together. In `struct S<T: for<'a Fn()>;` the list after `for<` is
// not closed, so the error sits on `Fn` at columns 20 to 22. When the input itself ends too early
// there is no token to point at, and the call site is reported.
TEST(SyntaxGenerics, ErrorsSitOnTheOffendingToken) {
  const ErrorCase cases[] = {
      {"struct S<T {}", "expected `,` or `>` @ 1:12-1:13 1:12-1:13"},
      {"struct S<1>;", "expected lifetime, identifier or `const` @ 1:10-1:11 1:10-1:11"},
      {"struct S<const N>;", "expected `:` @ 1:17-1:18 1:17-1:18"},
      {"struct S<const N: usize = +>;", "expected const argument @ 1:27-1:28 1:27-1:28"},
      {"struct S<T = >;", "expected type @ 1:14-1:15 1:14-1:15"},
      {"struct S<T: Clone + 1>;", "expected `,` or `>` @ 1:21-1:22 1:21-1:22"},
      {"struct S where T {}", "expected `:` @ 1:18-1:19 1:18-1:19"},
      {"struct S where 'a {}", "expected `:` @ 1:19-1:20 1:19-1:20"},
      {"struct S where T: X Y {}", "expected curly braces or `;` @ 1:21-1:22 1:21-1:22"},
      {"struct S<T>(T) where T: X", "unexpected end of input, expected `;` @ call_site call_site"},
      {"struct S<T: for<'a Fn()>;", "expected `,` or `>` @ 1:20-1:22 1:20-1:22"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.item);
    // An item that parses by mistake gives the outcome `parsed`, which matches no row, so the
    // comparison also catches inputs that should have been refused.
    EXPECT_EQ(try_parse(c.item).outcome(), c.error);
  }
}

}  // namespace
