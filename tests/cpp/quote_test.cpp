// Quasi-quoter: template tokens, holes, spans and group links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "quote/quote.hpp"
#include "support/fixture.hpp"

namespace {

using faultmark::quote::Template;
using faultmark::syn::InternalError;
using faultmark::tok::Range;
using faultmark::tok::Span;
using faultmark::tok::Token;
using faultmark::tok::TokenStream;

constexpr Span emit_span = 77;

// The template's own tokens are those the lexer makes of the same text, so that generated code
// and user code print alike and compare equal as text.
TEST(Template, TokenizesAsTheLexerDoes) {
  const char* sources[] = {
      "impl<'a, T: ::core::fmt::Debug> Foo<'a> where T: 'a {}",
      "fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {}",
      "for<'workaround> E: ::core::fmt::Debug,",
      "match self { Self::A { x } => x, _ => {} }",
      "#[allow(unused_qualifications)] #![inner]",
      "a..=b; c..d; x?; &&y || !z; a <<= b >>= c != d",
      "r#type Self self",
      "&'static str",
  };
  for (const char* source : sources) {
    const Template t(source);
    EXPECT_EQ(compact(t.make(emit_span)), compact(lex_fixture(source).tokens)) << source;
  }
}

TEST(Template, HolesTakeTheirPiecesWithTheirSpans) {
  Fixture f = lex_fixture("MyError io::Error");
  const Range ty{f.tokens.begin(), f.tokens.begin() + 1};
  const Range from{f.tokens.begin() + 1, f.tokens.end()};
  static const Template tmpl("impl From<$from> for $ty { fn from(source: $from) -> Self { $ty } }");
  TokenStream out = tmpl.make(emit_span, {{"ty", ty}, {"from", from}});
  EXPECT_EQ(text(out),
            "impl From < io :: Error > for MyError { fn from ( source : io :: Error ) -> Self { "
            "MyError } }");
  expect_links_consistent(out);
  const std::vector<std::size_t> from_pieces = {3, 4, 5, 6, 9, 16, 17, 18, 19, 25};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Token& t = out.tokens[i];
    bool piece = false;
    for (std::size_t k : from_pieces) piece = piece || k == i;
    if (piece) {
      EXPECT_NE(t.span, emit_span) << i << " " << t.text;  // pieces keep their own spans
    } else {
      EXPECT_EQ(t.span, emit_span) << i << " " << t.text;
      if (t.is_open()) {
        EXPECT_EQ(t.span_open, emit_span);
        EXPECT_EQ(t.span_close(), emit_span);
      }
    }
  }
  // Both uses of a hole take the same piece.
  EXPECT_EQ(out.tokens[3].span, out.tokens[16].span);
  EXPECT_EQ(f.span(out.tokens[3].span), "1:9-1:11");
  EXPECT_EQ(f.span(out.tokens[9].span), "1:1-1:8");
}

// Placed at a user's token, a template's names resolve at the call site and the rest keeps the
// token's span: a name after `.` is a method or a field, found through its receiver's type, and
// is where the compiler reports a call that does not type-check.
TEST(Template, PlacedNamesResolveAtTheCallSite) {
  Fixture f = lex_fixture("inner");
  static const Template tmpl("if let ::core::option::Option::Some(source) = &self.$member { source.provide::<T>(x); }");
  TokenStream out;
  tmpl.place(out, emit_span, {{"member", f.tokens}});
  const Span names = faultmark::tok::resolved_at_call_site(emit_span);
  // The words of the template in order; `.` and `::` are followed by the word they belong to.
  const std::string expected_names = "if let : : core : : option : : Option : : Some source self source : : T x";
  std::string got;
  for (const Token& t : out.tokens) {
    if (t.span == names) got += (got.empty() ? "" : " ") + std::string(t.text);
    if (t.span != names && t.span != emit_span) {
      EXPECT_EQ(t.text, "inner");  // the piece keeps its own span
    }
  }
  EXPECT_EQ(got, expected_names);
  // At the call site there is nothing to resolve elsewhere: placing is emitting.
  TokenStream at_call_site;
  tmpl.place(at_call_site, faultmark::tok::call_site, {{"member", f.tokens}});
  for (const Token& t : at_call_site.tokens) {
    if (t.text != "inner") {
      EXPECT_EQ(t.span, faultmark::tok::call_site) << t.text;
    }
  }
}

TEST(Template, ArgumentOrderDoesNotMatter) {
  Fixture f = lex_fixture("A B");
  const Token& a = f.tokens.tokens[0];
  const Token& b = f.tokens.tokens[1];
  static const Template tmpl("$x + $y");
  EXPECT_EQ(text(tmpl.make(0, {{"x", a}, {"y", b}})), "A + B");
  EXPECT_EQ(text(tmpl.make(0, {{"y", b}, {"x", a}})), "A + B");
}

TEST(Template, EmptyPiecesPrintNothing) {
  static const Template tmpl("impl $generics Trait for T $where {}");
  TokenStream empty;
  const TokenStream* absent = nullptr;
  EXPECT_EQ(text(tmpl.make(0, {{"generics", empty}, {"where", absent}})), "impl Trait for T { }");
  EXPECT_EQ(text(tmpl.make(0, {{"generics", Range{}}, {"where", Range{}}})), "impl Trait for T { }");
}

TEST(Template, PieceOfOneTokenTakesItsWholeTree) {
  Fixture f = lex_fixture("(a, [b]) c");
  static const Template tmpl("x $g y");
  TokenStream out = tmpl.make(0, {{"g", f.tokens.tokens[0]}});
  EXPECT_EQ(text(out), "x ( a , [ b ] ) y");
  expect_links_consistent(out);
}

TEST(Template, NestedGroupsAroundHolesOfAnySizeLinkCorrectly) {
  Fixture f = lex_fixture("{ a (b) [c {d}] } e");
  static const Template tmpl("outer ( [ $p { $p } ] $q ) { $q } last");
  const Token* first = f.tokens.begin();
  const Range pieces[] = {Range{first, first}, Range{first, faultmark::tok::next_tree(first)}, f.tokens.range()};
  for (const Range& piece : pieces) {
    TokenStream out;
    out.push_ident("before", 0);
    const std::size_t before_group = out.open(faultmark::tok::Delimiter::Brace, 0);
    tmpl.emit(out, emit_span, {{"p", piece}, {"q", f.tokens}});
    out.close(before_group);
    expect_links_consistent(out);
    const std::string p = text(piece);
    const std::string sp = p.empty() ? "" : p + " ";
    EXPECT_EQ(text(out), "before { outer ( [ " + sp + "{ " + sp + "} ] " + text(f.tokens) + " ) { " + text(f.tokens) +
                             " } last }");
  }
}

TEST(Template, EmitsAfterWhatTheStreamHolds) {
  static const Template tmpl("($x)");
  TokenStream out;
  out.push_ident("a", 0);
  out.push_ident("b", 0);
  tmpl.emit(out, 1, {{"x", out}});  // the piece views the very stream being written
  tmpl.emit(out, 2, {{"x", Range{out.begin(), out.begin() + 1}}});
  EXPECT_EQ(text(out), "a b ( a b ) ( a )");
  expect_links_consistent(out);
}

TEST(Template, MisusedHolesAreInternalErrors) {
  static const Template tmpl("$a $b $a");
  TokenStream piece;
  piece.push_ident("x", 0);
  EXPECT_THROW(tmpl.make(0, {{"a", piece}}), InternalError);                              // missing
  EXPECT_THROW(tmpl.make(0, {{"a", piece}, {"b", piece}, {"c", piece}}), InternalError);  // unknown
  EXPECT_THROW(tmpl.make(0, {{"a", piece}, {"a", piece}, {"b", piece}}), InternalError);  // twice
  EXPECT_THROW(tmpl.make(0), InternalError);
  EXPECT_EQ(text(tmpl.make(0, {{"b", piece}, {"a", piece}})), "x x x");
  static const Template no_holes("a");
  EXPECT_THROW(no_holes.make(0, {{"a", piece}}), InternalError);
}

TEST(Template, MalformedTemplatesAreInternalErrors) {
  const char* bad[] = {"(a", "a)", "(a]", "{ [ } ]", "1", "\"s\"", "'", "' a", "a ` b", "\\"};
  for (const char* source : bad) {
    EXPECT_THROW(Template{source}, InternalError) << source;
  }
  // The limits: 256 tokens and holes, 64 distinct holes. A lifetime is two tokens, so one that
  // starts at the last place overflows.
  const auto problem = [](const std::string& source) -> std::string {
    try {
      Template{source.c_str()}.make(0);
    } catch (const InternalError& e) {
      return e.what;
    }
    return "";
  };
  const auto repeat = [](const char* word, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += std::string(word) + std::to_string(i % 10) + " ";
    return text;
  };
  const std::string full = repeat("a", 256);
  EXPECT_EQ(Template{full.c_str()}.make(0).size(), 256U);
  EXPECT_EQ(problem(repeat("a", 257)), "template is too long");
  EXPECT_EQ(problem(repeat("a", 255) + "'b"), "template is too long");
  std::string holes;
  for (int i = 0; i < 65; ++i) holes += "$h" + std::to_string(i) + " ";
  EXPECT_EQ(problem(holes), "template has too many holes");
  EXPECT_NO_THROW(Template{""});
  EXPECT_TRUE(Template{""}.make(0).empty());
}

TEST(Template, PunctuationBeforeAHoleIsAlone) {
  Fixture f = lex_fixture("T");
  static const Template tmpl("&$t ::$t <$t>");
  EXPECT_EQ(compact(tmpl.make(0, {{"t", f.tokens}})), "p:& id:T pj:: p:: id:T p:< id:T p:>");
  // A `$` that starts no hole is plain punctuation.
  EXPECT_EQ(compact(Template("$ $()").make(0)), "p:$ p:$ ( )");
}

}  // namespace
