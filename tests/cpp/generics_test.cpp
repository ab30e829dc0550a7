// Inferred bounds: predicates merged per type in first-recorded order and appended to the
// type's own where clause, compared as printed text, with the spans that reach the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expand/bounds.hpp"
#include "model/attrs.hpp"
#include "model/type_params.hpp"
#include "support/model_fixture.hpp"

namespace fm = faultmark;
namespace tok = faultmark::tok;

namespace {

// Checks the where clause that comes out when bounds are recorded against types and then added to
// a struct's generics. The tests parse a small struct, record pairs of type and bound with insert,
// and pass the parsed generics to augment_where_clause. The order of the insert calls matters,
// because it decides the order of types and of bounds in the output. Results are compared as text,
// and by span where it matters which tokens came from the source. The helpers supply bounds and
// the type Self, whose tokens are not taken from the parsed struct.
tok::TokenStream trait(fm::Trait t) {
  tok::TokenStream out;
  fm::trait_to_tokens(t, out);
  return out;
}

// Stands for a type that is recorded without being written in a field, so its one token has the
// call-site span. Each call builds a new stream, so two recordings of Self can merge only by
// content, not by address.
tok::TokenStream self_type() {
  tok::TokenStream out;
  out.push_ident("Self", tok::call_site);
  return out;
}

// Tokens of a bound or type written as Rust, kept for the whole run (in statics): in an arena of
// their own, as a template keeps its tokens.
struct Tokens {
  // Must stay declared before fixture: members are initialised in declaration order, and the
  // initialiser of fixture lexes into this arena. Destruction runs in reverse, so the arena also
  // outlives the fixture.
  fm::Arena arena;
  Fixture fixture;
  explicit Tokens(const char* source) : fixture(lexed_in(arena, source)) {}
  static Fixture lexed_in(fm::Arena& arena, const char* source) {
    fm::ArenaScope scope(arena);
    return lex_fixture(source);
  }
  tok::Range range() const { return fixture.range(); }
};

// The local static is built on the first call and lives until the program ends, so a range taken
// from it stays valid for the whole of a test.
const Tokens& error_bound() {
  static const Tokens t("std::error::Error");
  return t;
}
const Tokens& static_error_bound() {
  static const Tokens t("std::error::Error + 'static");
  return t;
}

// The index counts fields from zero and is not checked. The tokens keep the spans of the parsed
// source, which the span test relies on.
tok::Range field_ty(const ParsedFixture& p, std::size_t i) { return p.input.fields.fields[i].ty.tokens; }

std::string augmented(const fm::InferredBounds& b, const ParsedFixture& p) {
  return text(b.augment_where_clause(p.input.generics));
}

TEST(InferredBounds, EmptyWithoutWhereClausePrintsNothing) {
  ParsedFixture p = parse_fixture("struct E<T> { a: T }");
  fm::InferredBounds b;
  EXPECT_TRUE(b.augment_where_clause(p.input.generics).empty());
}

TEST(InferredBounds, EmptyKeepsTheUserClauseExactly) {
  // The last clause names T twice and must come back with both predicates: merging applies to
  // recorded bounds, not to what the user wrote.
  for (const char* clause : {"where T: Clone", "where T: Clone,", "where T: Clone, T: Send"}) {
    ParsedFixture p = parse_fixture(std::string("struct E<T> ") + clause + " { a: T }");
    fm::InferredBounds b;
    tok::TokenStream out = b.augment_where_clause(p.input.generics);
    EXPECT_EQ(text(out), rust_text(clause));
    ASSERT_FALSE(out.empty());
    // The prefix "struct E<T> " has 12 characters, so `where` starts at column 13 and ends before
    // 18, and T follows at 19.
    EXPECT_EQ(p.range(out.tokens[0].span), "1:13-1:18");  // the user's own `where`
    EXPECT_EQ(p.range(out.tokens[1].span), "1:19-1:20");
  }
}

TEST(InferredBounds, AWhereWithoutPredicates) {
  ParsedFixture p = parse_fixture("struct E<T> where { a: T }");
  fm::InferredBounds empty;
  // With nothing recorded, a bare `where` is dropped; once a bound is recorded below, the same
  // keyword is reused with its own span.
  EXPECT_TRUE(empty.augment_where_clause(p.input.generics).empty());
  fm::InferredBounds b;
  b.insert(field_ty(p, 0), trait(fm::Trait::Debug).range());
  tok::TokenStream out = b.augment_where_clause(p.input.generics);
  EXPECT_EQ(text(out), rust_text("where T: ::core::fmt::Debug"));
  EXPECT_EQ(p.range(out.tokens[0].span), "1:13-1:18");
}

TEST(InferredBounds, OneTypeOneBoundRecordedTwice) {
  ParsedFixture p = parse_fixture("struct E<T> { a: T, b: T }");
  fm::InferredBounds b;
  b.insert(field_ty(p, 0), trait(fm::Trait::Display).range());
  // Field b's type has another span than field a's but the same text, so this finds the existing
  // entry, and the equal bound adds nothing.
  b.insert(field_ty(p, 1), trait(fm::Trait::Display).range());
  EXPECT_EQ(augmented(b, p), rust_text("where T: ::core::fmt::Display"));
}

TEST(InferredBounds, OneTypeTwoBoundsInRecordedOrder) {
  ParsedFixture p = parse_fixture("struct E<T> { x: T }");
  fm::InferredBounds b;
  b.insert(field_ty(p, 0), trait(fm::Trait::Debug).range());
  b.insert(field_ty(p, 0), trait(fm::Trait::Display).range());
  EXPECT_EQ(augmented(b, p), rust_text("where T: ::core::fmt::Debug + ::core::fmt::Display"));
}

TEST(InferredBounds, TypesInFirstRecordedOrder) {
  ParsedFixture p = parse_fixture("struct E<A, B> { a: A, b: B }");
  fm::InferredBounds b;
  b.insert(field_ty(p, 0), trait(fm::Trait::Debug).range());
  b.insert(field_ty(p, 1), trait(fm::Trait::Display).range());
  // A is recorded again after B: the bound joins A's entry, which keeps its place in front.
  b.insert(field_ty(p, 0), trait(fm::Trait::LowerHex).range());
  EXPECT_EQ(augmented(b, p), rust_text("where A: ::core::fmt::Debug + ::core::fmt::LowerHex, B: ::core::fmt::Display"));
}

TEST(InferredBounds, BoundsAreComparedWhole) {
  ParsedFixture p = parse_fixture("struct E<T> { a: T }");
  fm::InferredBounds forward;
  forward.insert(field_ty(p, 0), error_bound().range());
  // The recorded bound is a prefix of this one, yet both are printed, because a bound with `+`
  // inside is not split into parts before comparing.
  forward.insert(field_ty(p, 0), static_error_bound().range());
  EXPECT_EQ(augmented(forward, p), rust_text("where T: std::error::Error + std::error::Error + 'static"));
  fm::InferredBounds backward;
  backward.insert(field_ty(p, 0), static_error_bound().range());
  backward.insert(field_ty(p, 0), error_bound().range());
  backward.insert(field_ty(p, 0), static_error_bound().range());
  EXPECT_EQ(augmented(backward, p), rust_text("where T: std::error::Error + 'static + std::error::Error"));
}

TEST(InferredBounds, TypesAreKeyedByTheirTokens) {
  ParsedFixture p = parse_fixture("struct E<T> { a: Vec<T>, b: Vec<T,>, c: Vec < T > }");
  fm::InferredBounds b;
  // Fields a and c differ only in spacing and share an entry; the trailing comma in b is one more
  // token and makes a second. Three recordings thus give two predicates.
  for (std::size_t i = 0; i < 3; ++i) b.insert(field_ty(p, i), trait(fm::Trait::Debug).range());
  EXPECT_EQ(augmented(b, p), rust_text("where Vec<T>: ::core::fmt::Debug, Vec<T,>: ::core::fmt::Debug"));
}

TEST(InferredBounds, TrailingCommaOfTheUserIsNotDoubled) {
  for (const char* clause : {"where T: Clone,", "where T: Clone"}) {
    ParsedFixture p = parse_fixture(std::string("struct E<T> ") + clause + " { a: T }");
    fm::InferredBounds b;
    b.insert(self_type().range(), trait(fm::Trait::Debug).range());
    b.insert(self_type().range(), trait(fm::Trait::Display).range());
    EXPECT_EQ(augmented(b, p), rust_text("where T: Clone, Self: ::core::fmt::Debug + ::core::fmt::Display")) << clause;
  }
}

TEST(InferredBounds, WorkedExample) {
  ParsedFixture p = parse_fixture("struct E<T> where T: Clone { #[source] src: T }");
  fm::InferredBounds b;
  // The recorded T does not merge into the user's `T: Clone`; it becomes a predicate of its own
  // after it.
  b.insert(field_ty(p, 0), static_error_bound().range());
  b.insert(self_type().range(), trait(fm::Trait::Debug).range());
  b.insert(self_type().range(), trait(fm::Trait::Display).range());
  EXPECT_EQ(augmented(b, p), rust_text("where T: Clone, T: std::error::Error + 'static, "
                                       "Self: ::core::fmt::Debug + ::core::fmt::Display"));
}

TEST(InferredBounds, SpansOfTheFirstRecordingAndOfTheCallSite) {
  ParsedFixture p = parse_fixture("struct E<T> { a: T, b: T }");
  fm::InferredBounds b;
  b.insert(self_type().range(), trait(fm::Trait::Debug).range());
  b.insert(field_ty(p, 0), trait(fm::Trait::Debug).range());
  b.insert(field_ty(p, 1), trait(fm::Trait::Display).range());
  tok::TokenStream out = b.augment_where_clause(p.input.generics);
  // Stops the test on a mismatch, since the fixed indices below hold only for this exact text: 12
  // is the comma, 13 is T, 15 to 23 are its first bound and 24 is the plus.
  ASSERT_EQ(text(out), rust_text("where Self: ::core::fmt::Debug, T: ::core::fmt::Debug + ::core::fmt::Display"));
  // `where Self :` then the nine tokens of `::core::fmt::Debug`, then `, T :` ...
  const auto& t = out.tokens;
  EXPECT_EQ(t[0].span, tok::call_site);  // a new `where`
  EXPECT_TRUE(t[1].is_ident("Self"));
  EXPECT_TRUE(t[12].is_punct(','));
  EXPECT_TRUE(t[13].is_ident("T"));
  EXPECT_EQ(p.range(t[13].span), "1:18-1:19");  // field `a`'s type, recorded first
  EXPECT_TRUE(t[24].is_punct('+'));
  for (const tok::Token& token : out.tokens) {
    // Comparing addresses skips exactly the one token with a source span; the loop variable must
    // stay a reference for this to work.
    if (&token != &t[13]) {
      EXPECT_EQ(token.span, tok::call_site);
    }
  }
}

TEST(InferredBounds, AugmentingDoesNotChangeTheCollection) {
  ParsedFixture p = parse_fixture("struct E<T> where T: Clone { a: T }");
  fm::InferredBounds b;
  b.insert(field_ty(p, 0), trait(fm::Trait::Debug).range());
  std::string first = augmented(b, p);
  EXPECT_EQ(augmented(b, p), first);
  // A duplicate recorded after printing must still be recognised, so the text stays the same.
  b.insert(field_ty(p, 0), trait(fm::Trait::Debug).range());
  EXPECT_EQ(augmented(b, p), first);
}

// Enough distinct types to grow the index several times, revisited in another order.
TEST(InferredBounds, ManyTypesKeepTheirOrder) {
  constexpr int count = 5000;
  tok::TokenStream types;
  for (int i = 0; i < count; ++i) {
    std::string name(1, 'T');
    name += std::to_string(i);
    types.push_ident(name, tok::call_site);
  }
  // No generics and no user clause, so the whole output comes from the recorded bounds; the
  // recorded types need not be declared by the struct.
  ParsedFixture p = parse_fixture("struct E;");
  fm::InferredBounds b;
  for (int i = 0; i < count; ++i) {
    // A range of one token, from its address to one past it. The pointers are taken only after
    // types is complete, because a growing vector may move its elements.
    b.insert(tok::Range{&types.tokens[static_cast<std::size_t>(i)], &types.tokens[static_cast<std::size_t>(i)] + 1},
             trait(fm::Trait::Debug).range());
  }
  // The decrement is in the condition, so the body runs from 4999 down to 0. The reverse order
  // must not show in the output: the first pass fixed the order of the types.
  for (int i = count; i-- > 0;) {
    b.insert(tok::Range{&types.tokens[static_cast<std::size_t>(i)], &types.tokens[static_cast<std::size_t>(i)] + 1},
             trait(fm::Trait::Display).range());
  }
  std::string expected = "where";
  for (int i = 0; i < count; ++i) {
    expected += i == 0 ? " T" : ", T";
    expected += std::to_string(i);
    expected += ": ::core::fmt::Debug + ::core::fmt::Display";
  }
  EXPECT_EQ(augmented(b, p), rust_text(expected));
}

}  // namespace
