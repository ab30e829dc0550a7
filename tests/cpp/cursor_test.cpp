// The cursor over invisible groups: a macro's fragments (`$t:ty`, `$e:expr`, `$m:literal`)
// arrive wrapped in groups without delimiters, which every read must look through while the
// ranges it hands out keep whole groups. Fixtures write such a group as `(~ ... ~)`.
#include <gtest/gtest.h>

#include <string>

#include "lib.hpp"
#include "support/expand_fixture.hpp"
#include "support/fixture.hpp"
#include "syntax/cursor.hpp"
#include "syntax/derive.hpp"
#include "syntax/ty.hpp"

namespace {

namespace fm = faultmark;
namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

TEST(CursorInvisible, ReadsLookIntoGroupsAndStepOutOfThem) {
  Fixture f = lex_invisible(R"((~ a ~) :: (~ (~ b ~) ~) , (~ ~) 'x' (~ "s" (y) ~) (~ ~))");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  ASSERT_TRUE(c.token()->is_ident("a"));
  EXPECT_TRUE(c.any_ident()->is_ident("a"));
  EXPECT_TRUE(c.op("::"));
  EXPECT_TRUE(c.keyword("b") != nullptr);
  EXPECT_TRUE(c.punct(',') != nullptr);
  // An empty group is nothing at all.
  EXPECT_EQ(tok::literal_text(*c.literal()), "'x'");
  EXPECT_EQ(tok::literal_text(*c.literal()), "\"s\"");
  syn::Cursor inside;
  ASSERT_TRUE(c.group(tok::Delimiter::Parenthesis, &inside) != nullptr);
  EXPECT_TRUE(inside.any_ident()->is_ident("y"));
  EXPECT_TRUE(inside.eof());
  // Only an empty group is left: the end, though a tree is still stored there.
  EXPECT_TRUE(c.eof());
  EXPECT_TRUE(c.token() == nullptr);
  EXPECT_TRUE(c.tree() != nullptr);
}

TEST(CursorInvisible, PeeksSeeThroughAndDoNotMove) {
  Fixture f = lex_invisible("(~ a (~ b ~) ~) (~ : ~) : c");
  const syn::Cursor c = syn::Cursor::over(f.tokens);
  EXPECT_TRUE(c.peek_tree(0)->is_ident("a"));
  EXPECT_TRUE(c.peek_tree(1)->is_ident("b"));
  EXPECT_TRUE(c.peek_tree(2)->is_punct(':'));
  EXPECT_TRUE(c.peek_tree(4)->is_ident("c"));
  EXPECT_TRUE(c.peek_tree(5) == nullptr);
  EXPECT_TRUE(c.tree()->is_open(tok::Delimiter::None));
  EXPECT_EQ(c.span(), c.token()->span);
  // Errors sit on the token inside, or at the end when a group holds nothing.
  syn::Cursor d = c;
  d.bump();
  d.bump();
  EXPECT_EQ(f.first_message(d.error("expected identifier")), "expected identifier @ 1:20-1:21 1:20-1:21");
  Fixture empty = lex_invisible("(~ ~)");
  EXPECT_EQ(empty.first_message(syn::Cursor::over(empty.tokens).error("expected type")),
            "unexpected end of input, expected type @ call_site call_site");
}

TEST(CursorInvisible, TreeReadsKeepAGroupWhole) {
  Fixture f = lex_invisible("(~ a b ~) c");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  const tok::Token* group = c.bump_tree();
  ASSERT_TRUE(group != nullptr);
  EXPECT_TRUE(group->is_open(tok::Delimiter::None));
  EXPECT_TRUE(c.any_ident()->is_ident("c"));
  EXPECT_TRUE(c.eof());
}

struct RangeCase {
  const char* source;
  int skip_before;  // tokens read before the range starts
  int read;         // tokens read inside the range (-1: to the end, the range is `rest()`)
  const char* range;
};

TEST(CursorInvisible, RangesNeverSplitAGroup) {
  // `<` and `>` in the expected forms are an invisible group's delimiters.
  const RangeCase cases[] = {
      // Bracketing reads that cover groups whole keeps them.
      {"(~ a b ~) c", 0, 2, "< id:a id:b >"},
      {"(~ a b ~) c", 0, -1, "< id:a id:b > id:c"},
      // A delimiter whose partner lies outside is left out, at either end.
      {"(~ a b ~) c", 0, 1, "id:a"},
      {"(~ a b ~) c", 1, 1, "id:b"},
      {"x (~ (~ a ~) b ~)", 1, 1, "< id:a >"},
      {"x (~ (~ a ~) b ~)", 2, -1, "id:b"},
      // A range that leaves a group in the middle takes the group whole.
      {"(~ a b ~) c", 1, -1, "< id:a id:b > id:c"},
      {"(~ a b ~) c", 1, 2, "< id:a id:b > id:c"},
      {"(~ a ~) (~ b c ~)", 0, 2, "< id:a > < id:b id:c >"},
  };
  for (const RangeCase& rc : cases) {
    SCOPED_TRACE(std::string(rc.source) + " skip " + std::to_string(rc.skip_before) + " read " +
                 std::to_string(rc.read));
    Fixture f = lex_invisible(rc.source);
    syn::Cursor c = syn::Cursor::over(f.tokens);
    for (int i = 0; i < rc.skip_before; ++i) c.bump();
    const syn::Cursor start = c;
    tok::Range range = start.rest();
    if (rc.read >= 0) {
      for (int i = 0; i < rc.read; ++i) c.bump();
      range = start.until(c);
    }
    EXPECT_EQ(compact(range), rc.range);
    // A range is whole trees: a cursor over it reads to its end and stops there.
    syn::Cursor over = syn::Cursor::over(range);
    while (over.bump() != nullptr) {
    }
    EXPECT_EQ(over.position(), range.end);
  }
}

TEST(CursorInvisible, TypesInGroupsKeepTheirMeaning) {
  Fixture f = lex_invisible("(~ Option<(~ std::io::Error ~)> ~)");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  syn::Result<syn::Type> ty = syn::parse_type(c);
  ASSERT_TRUE(ty.ok());
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(ty->kind, syn::TypeKind::Path);
  EXPECT_EQ(ty->tokens.size(), f.tokens.size());
  const syn::PathSegment& last = ty->path.segments[0];
  EXPECT_TRUE(last.ident->is_ident("Option"));
  const syn::Type& inner = last.arguments.args[0].ty[0];
  EXPECT_EQ(inner.kind, syn::TypeKind::Path);
  EXPECT_EQ(compact(inner.tokens), "< id:std pj:: p:: id:io pj:: p:: id:Error >");

  // A reference read out of a group: the referent's range leaves the group's end out.
  Fixture r = lex_invisible("(~ &'a mut T ~)");
  syn::Cursor d = syn::Cursor::over(r.tokens);
  syn::Result<syn::Type> reference = syn::parse_type(d);
  ASSERT_TRUE(reference.ok());
  EXPECT_EQ(reference->kind, syn::TypeKind::Reference);
  EXPECT_EQ(compact(reference->elems[0].tokens), "id:T");
}

std::string derive_text(const Fixture& f) { return canon(fm::derive_error(f.tokens)); }

TEST(CursorInvisible, TheDeriveReadsFragmentsAsWrittenOut) {
  // `#[error($msg)]`, `#[$meta]`, `$vis`, `$name`, `$t:ty` as a macro hands them over.
  const std::string out = derive_text(lex_invisible(R"(
    #[error((~ "cannot read {path}" ~))]
    (~ pub ~) struct ReadError<T> {
        (~ ~) path: (~ T ~),
        #[(~ source ~)]
        cause: (~ Option<(~ std::io::Error ~)> ~),
    }
  )"));
  EXPECT_TRUE(contains(out, canon_rust("::core::option::Option::Some(faultmark::__private::source("
                                       "::core::option::Option::as_ref(&self.cause)?).faultmark_source())")))
      << out;
  EXPECT_TRUE(contains(out, canon_rust("where T: ::core::fmt::Display {"))) << out;
  EXPECT_TRUE(contains(out, canon_rust("::core::write!(__formatter, \"cannot read {path}\", path = path)"))) << out;

  const std::string from = derive_text(lex_invisible(R"(
    #[(~ error("converted") ~)]
    struct Converted {
        #[from]
        source: (~ Option<std::io::Error> ~),
        backtrace: (~ std::backtrace::Backtrace ~),
    }
  )"));
  EXPECT_TRUE(contains(from, canon_rust("impl ::core::convert::From<std::io::Error> for Converted"))) << from;
  EXPECT_TRUE(
      contains(from, canon_rust("backtrace: ::core::convert::From::from(faultmark::__private::Backtrace::capture()),")))
      << from;
}

TEST(CursorInvisible, ArgumentFragmentsKeepTheirGrouping) {
  // `$e * 2` with `$e` = `1 + 1`: the derive's output is read with invisible groups flattened,
  // so a fragment of several trees is kept in parentheses; a single tree needs none.
  const std::string out = derive_text(lex_invisible(R"(
    #[error("{} {}", (~ 1 + 1 ~) * 2, (~ x ~))]
    struct S;
  )"));
  EXPECT_TRUE(contains(out, canon_rust("::core::write!(__formatter, \"{} {}\", (1 + 1) * 2, x)"))) << out;
}

}  // namespace
