// The input model: members and the spans tuple members inherit, what variants take from their
// enum, which field types mention a type parameter, the order in which attribute errors win,
// and the union error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fmt/fmt.hpp"
#include "model/ast.hpp"
#include "model/member_span.hpp"
#include "support/model_fixture.hpp"

namespace fm = faultmark;
namespace tok = faultmark::tok;

namespace {

// ---------------------------------------------------------------------------------------------
// Members.

TEST(Member, NamedFieldsAreTheirIdentifiers) {
  // Expected ranges read line:column-line:column, counted from 1, with the end just past the last
  // character. `a` is the twelfth character of the source, hence 1:12-1:13; the six characters of
  // `r#type` run from 23 to 29. The `r#` is part of both the printed name and the range.
  ParsedFixture p = parse_fixture("struct S { a: u8, pub r#type: u16 }");
  fm::Input input = build_model(p);
  ASSERT_NE(input.as_struct(), nullptr);
  const auto& fields = struct_of(input).fields;
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_TRUE(fields[0].member.named);
  EXPECT_EQ(emitted_text(fields[0].member), "a");
  EXPECT_EQ(p.range(fm::member_span(fields[0].member)), "1:12-1:13");
  EXPECT_EQ(emitted_text(fields[1].member), "r#type");
  EXPECT_EQ(p.range(fm::member_span(fields[1].member)), "1:23-1:29");
  // These two compare addresses, not contents: the model points into the parsed syntax instead of
  // holding its own copy. The fixture therefore has to outlive the input built from it; here `p`
  // is declared first and so destroyed last.
  EXPECT_EQ(fields[0].original, &p.input.fields.fields[0]);
  EXPECT_EQ(fields[1].ty, &p.input.fields.fields[1].ty);
}

// A tuple field has no identifier to lend it a span, so it takes the one of the format string.
// With its quotes `"m {0}"` is seven characters from column 9, which gives 1:9-1:16 for both
// fields.
TEST(Member, TupleIndexPrintsAsAnIntegerWithTheInheritedSpan) {
  ParsedFixture p = parse_fixture("#[error(\"m {0}\")] struct S(u8, u16);");
  fm::Input input = build_model(p);
  const auto& fields = struct_of(input).fields;
  ASSERT_EQ(fields.size(), 2u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(fields[i].member.named);
    EXPECT_EQ(fields[i].member.index, i);
    EXPECT_EQ(p.range(fm::member_span(fields[i].member)), "1:9-1:16");
  }
  // The index comes out as one bare literal, `1` and not `1u32`, because Rust accepts no suffix on
  // a tuple index. The token carries the same inherited span as the member.
  tok::TokenStream out;
  fields[1].member.to_tokens(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out.tokens[0].is_literal());
  EXPECT_EQ(tok::literal_text(out.tokens[0]), "1");
  EXPECT_EQ(p.range(out.tokens[0].span), "1:9-1:16");
}

// The last case is the longest binding there can be, an underscore and ten digits. It would catch
// a buffer that is too short, or an index that turns negative on the way.
TEST(Member, TupleBindingIsTheIndexAfterAnUnderscore) {
  EXPECT_EQ(fm::tuple_binding(0), "_0");
  EXPECT_EQ(fm::tuple_binding(12), "_12");
  EXPECT_EQ(fm::tuple_binding(UINT32_MAX), "_4294967295");
}

// Members are equal when both are named by the same identifier or both are unnamed with the same
// index. Token 3 has the text of token 0 but is written raw, and that alone makes the two unequal;
// a named member does not equal an unnamed one.
TEST(Member, EqualityIgnoresSpans) {
  tok::TokenStream idents;
  idents.push_ident("a", 1);
  idents.push_ident("a", 2);
  idents.push_ident("b", 1);
  idents.push_ident("a", 1, /*raw=*/true);
  auto named = [&](std::size_t i) {
    fm::Member m;
    m.named = true;
    m.ident = idents.tokens[i];
    m.span = m.ident.span;
    return m;
  };
  auto unnamed = [](std::uint32_t index, tok::Span span) {
    fm::Member m;
    m.index = index;
    m.span = span;
    return m;
  };
  EXPECT_TRUE(named(0) == named(1));
  EXPECT_FALSE(named(0) == named(2));
  EXPECT_FALSE(named(0) == named(3));
  EXPECT_TRUE(unnamed(0, 1) == unnamed(0, 5));
  EXPECT_FALSE(unnamed(0, 1) == unnamed(1, 1));
  EXPECT_FALSE(unnamed(0, 1) == named(0));
}

// ---------------------------------------------------------------------------------------------
// The span a tuple member inherits.

TEST(InheritedSpan, StructTransparentKeyword) {
  // The span is that of the word `transparent`, eleven characters from column 9, and not of the
  // whole attribute.
  ParsedFixture p = parse_fixture("#[error(transparent)] struct S(E);");
  fm::Input input = build_model(p);
  ASSERT_EQ(struct_of(input).fields.size(), 1u);
  EXPECT_EQ(p.range(fm::member_span(struct_of(input).fields[0].member)), "1:9-1:20");
}

// `#[source]` on the struct itself builds without an error but lends no span: with neither a
// message nor `transparent` to point at, the call site is what remains.
TEST(InheritedSpan, StructWithoutMessageIsTheCallSite) {
  ParsedFixture p = parse_fixture("#[source] struct S(E);");
  fm::Input input = build_model(p);
  ASSERT_EQ(struct_of(input).fields.size(), 1u);
  EXPECT_EQ(fm::member_span(struct_of(input).fields[0].member), tok::call_site);
}

// The kind of attribute decides, not the order: `transparent` is written first, yet the field
// takes 1:31-1:34, the range of `"m"` in the second attribute.
TEST(InheritedSpan, StructMessageOutranksTransparent) {
  ParsedFixture p = parse_fixture("#[error(transparent)] #[error(\"m\")] struct S(E);");
  fm::Input input = build_model(p);
  EXPECT_EQ(p.range(fm::member_span(struct_of(input).fields[0].member)), "1:31-1:34");
}

// A message written by a function lends its path's span.
TEST(InheritedSpan, StructFunctionPath) {
  // Only the first segment of the path is lent: `report` covers columns 15 to 20, and `::render`
  // after it is left out of the range.
  ParsedFixture p = parse_fixture("#[error(fmt = report::render)] struct S(E, u8);");
  fm::Input input = build_model(p);
  ASSERT_EQ(struct_of(input).fields.size(), 2u);
  for (const fm::Field& f : struct_of(input).fields) EXPECT_EQ(p.range(fm::member_span(f.member)), "1:15-1:21");
}

// Each variant: its own message, else its own transparent, else the enum's message, else the
// enum's transparent, else the call site.
struct VariantSpanCase {
  const char* source;
  // One entry stands for a whole variant, since the test holds all of the variant's fields to it:
  // `B(u8, u16)` in the first case needs 1:9-1:12 twice. A variant in this table needs at least
  // one field, or the test fails before it compares anything.
  std::vector<std::string> spans;  // of field 0 of each variant
};

class VariantSpan : public ::testing::TestWithParam<VariantSpanCase> {};

TEST_P(VariantSpan, FollowsTheNearestAttribute) {
  const VariantSpanCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  fm::Input input = build_model(p);
  ASSERT_NE(input.as_enum(), nullptr);
  ASSERT_EQ(enum_of(input).variants.size(), c.spans.size());
  for (std::size_t i = 0; i < c.spans.size(); ++i) {
    const auto& v = enum_of(input).variants[i];
    ASSERT_FALSE(v.fields.empty());
    for (const fm::Field& f : v.fields) EXPECT_EQ(p.range(fm::member_span(f.member)), c.spans[i]) << i;
  }
}

// In the second case `"e"` starts at column 9 and `"v"` at column 32: `A` has its own message and
// takes 1:32-1:35, while `B` falls back to the enum's 1:9-1:12. In the fifth case the enum has no
// attribute, so `B` gets the call site even though both of its neighbours have spans; nothing
// passes from one variant to another.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantSpan,
    ::testing::Values(
        VariantSpanCase{"#[error(\"e\")] enum E { A(u8), B(u8, u16) }", {"1:9-1:12", "1:9-1:12"}},
        VariantSpanCase{"#[error(\"e\")] enum E { #[error(\"v\")] A(u8), B(u8) }", {"1:32-1:35", "1:9-1:12"}},
        VariantSpanCase{"#[error(\"e\")] enum E { #[error(transparent)] A(u8) }", {"1:32-1:43"}},
        VariantSpanCase{"#[error(transparent)] enum E { A(u8), #[error(\"v\")] B(u8) }", {"1:9-1:20", "1:47-1:50"}},
        VariantSpanCase{"enum E { #[error(\"v\")] A(u8), B(u8), #[error(transparent)] C(u8) }",
                        {"1:18-1:21", "call_site", "1:46-1:57"}},
        VariantSpanCase{"#[error(fmt = f)] enum E { A(u8), #[error(fmt = g)] B(u8) }", {"1:15-1:16", "1:49-1:50"}}));

// ---------------------------------------------------------------------------------------------
// What a variant takes from its enum.

TEST(Inheritance, EnumMessageIsCopiedIntoEveryVariantWithoutOne) {
  // `original` tells where a message came from. The copies in `A` and `B` still point at the
  // enum's attribute, so an error about them can be shown where the user wrote the message, while
  // `C` points at its own attribute.
  ParsedFixture p = parse_fixture("#[error(\"e\")] enum E { A(u8), B(u8, u16), #[error(\"v\")] C }");
  fm::Input input = build_model(p);
  const fm::Enum& e = enum_of(input);
  ASSERT_TRUE(e.attrs.display.has_value());
  ASSERT_EQ(e.variants.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& d = e.variants[i].attrs.display;
    ASSERT_TRUE(d.has_value()) << i;
    EXPECT_EQ(d->original, &p.input.attrs[0]);
    EXPECT_EQ(p.range(d->fmt.span), "1:9-1:12");
    EXPECT_FALSE(e.variants[i].attrs.transparent.has_value());
  }
  EXPECT_EQ(e.variants[2].attrs.display->original, &p.input.variants[2].attrs[0]);
  EXPECT_TRUE(e.variants[2].fields.empty());
  EXPECT_EQ(e.variants[1].ident.text, "B");
  EXPECT_EQ(e.variants[1].original, &p.input.variants[1]);
  EXPECT_EQ(e.ident.text, "E");
  EXPECT_EQ(e.generics, &p.input.generics);
}

// Each copy is expanded against its own variant's fields; the enum's own message never is.
TEST(Inheritance, EachCopyIsExpandedAgainstItsVariant) {
  // `x` is field 1 of `A` and field 0 of `B`.
  ParsedFixture p = parse_fixture("#[error(\"{x:?}\")] enum E { A { w: u8, x: u16 }, B { x: u8 } }");
  // `{x:?}` asks for Debug on whichever field is called `x`. In `A` that is field 1, so the bound
  // is recorded under 1; in `B` it is field 0, so a bound under 1 would mean that the expansion
  // for `A` had leaked into `B`. The enum's own record stays empty because it has no fields to
  // resolve the name against.
  fm::Input input = build_model(p);
  const fm::Enum& e = enum_of(input);
  EXPECT_TRUE(e.attrs.display->implied_bounds.empty());
  EXPECT_TRUE(e.attrs.display->args.empty());
  EXPECT_FALSE(e.attrs.display->requires_fmt_machinery);
  EXPECT_TRUE(e.variants[0].attrs.display->implied_bounds.contains(1, fm::Trait::Debug));
  EXPECT_FALSE(e.variants[1].attrs.display->implied_bounds.contains(1, fm::Trait::Debug));
  EXPECT_TRUE(e.variants[0].attrs.display->requires_fmt_machinery);
}

TEST(Inheritance, AStructMessageIsExpandedAgainstItsFields) {
  // On a tuple struct `{0}` means field 0, and a placeholder without a type after the colon asks
  // for Display, so the bound is recorded as field 0 with Display.
  ParsedFixture p = parse_fixture("#[error(\"{0}\")] struct S(u8);");
  fm::Input input = build_model(p);
  EXPECT_TRUE(struct_of(input).attrs.display->implied_bounds.contains(0, fm::Trait::Display));
}

TEST(Inheritance, EnumTransparentGoesOnlyToVariantsWithoutMessageOrTransparent) {
  // `A` has nothing of its own and takes the enum's attribute, `B` has a message and so stays
  // without `transparent`, and `C` keeps its own. `C` would pass a mere check for presence even if
  // it had been overwritten; only the comparison of `original` tells the two attributes apart.
  ParsedFixture p =
      parse_fixture("#[error(transparent)] enum E { A(u8), #[error(\"v\")] B(u8), #[error(transparent)] C(u8) }");
  fm::Input input = build_model(p);
  const auto& vs = enum_of(input).variants;
  ASSERT_EQ(vs.size(), 3u);
  ASSERT_TRUE(vs[0].attrs.transparent.has_value());
  EXPECT_EQ(vs[0].attrs.transparent->original, &p.input.attrs[0]);
  EXPECT_FALSE(vs[0].attrs.display.has_value());
  EXPECT_FALSE(vs[1].attrs.transparent.has_value());
  ASSERT_TRUE(vs[2].attrs.transparent.has_value());
  EXPECT_EQ(vs[2].attrs.transparent->original, &p.input.variants[2].attrs[0]);
}

TEST(Inheritance, AVariantWithItsOwnTransparentKeepsItAndGetsNoEnumMessage) {
  // Both attributes of a variant count as its answer. `A` is transparent, so handing it the enum's
  // message as well would leave it with two conflicting ways to display itself.
  ParsedFixture p = parse_fixture("#[error(\"e\")] enum E { #[error(transparent)] A(u8), B }");
  fm::Input input = build_model(p);
  const auto& v = enum_of(input).variants[0];
  EXPECT_FALSE(v.attrs.display.has_value());
  ASSERT_TRUE(v.attrs.transparent.has_value());
  EXPECT_EQ(v.attrs.transparent->original, &p.input.variants[0].attrs[0]);
  // The enum's message is still the default of the variant with neither.
  ASSERT_TRUE(enum_of(input).variants[1].attrs.display.has_value());
  EXPECT_EQ(enum_of(input).variants[1].attrs.display->original, &p.input.attrs[0]);
}

TEST(Inheritance, AVariantThatReceivesAMessageNeverReceivesTransparent) {
  // The message is handed down first and settles the matter: once `A` has it, the enum's
  // `transparent` no longer applies, so a variant does not inherit both.
  ParsedFixture p = parse_fixture("#[error(\"e\")] #[error(transparent)] enum E { A(u8) }");
  fm::Input input = build_model(p);
  const auto& v = enum_of(input).variants[0];
  EXPECT_TRUE(v.attrs.display.has_value());
  EXPECT_FALSE(v.attrs.transparent.has_value());
  // The enum keeps both of its own, unchanged.
  EXPECT_TRUE(enum_of(input).attrs.display.has_value());
  EXPECT_TRUE(enum_of(input).attrs.transparent.has_value());
}

// An enum-level function is the default of every variant without a message of its own, exactly
// as an enum-level message is; each copy is called with its own variant's fields, in order,
// shown at the path, and the enum's own record binds none.
TEST(Inheritance, EnumFunctionIsCalledWithEachVariantsFields) {
  ParsedFixture p = parse_fixture(
      "#[error(fmt = render)]\n"
      "enum E { A(u8, u16), B { x: u8, r#try: u8 }, C, #[error(\"d\")] D(u8), #[error(transparent)] T(u8) }");
  fm::Input input = build_model(p);
  const fm::Enum& e = enum_of(input);
  EXPECT_TRUE(e.attrs.display->args.empty());
  // The arguments expected for `A`, `B` and `C` in turn, as tokens with a trailing comma. Tuple
  // fields go in by their bindings `_0` and `_1`, named fields by their own names, with `r#try`
  // kept raw because `try` is a keyword; `C` has no fields and passes nothing.
  const char* const args[] = {"_0, _1,", "x, r#try,", ""};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& d = e.variants[i].attrs.display;
    ASSERT_TRUE(d.has_value()) << i;
    EXPECT_EQ(d->original, &p.input.attrs[0]) << i;
    EXPECT_TRUE(d->is_function()) << i;
    EXPECT_EQ(text(d->args), rust_text(args[i])) << i;
    EXPECT_TRUE(d->implied_bounds.empty()) << i;
    // Identifiers and commas differ in their spans: both are located at `render`, 1:15-1:21, but
    // an identifier's range also prints `/call_site`, and a comma's does not.
    for (const tok::Token& t : d->args.tokens)
      EXPECT_EQ(p.range(t.span), t.is_ident() ? "1:15-1:21/call_site" : "1:15-1:21");
  }
  EXPECT_FALSE(e.variants[3].attrs.display->is_function());
  EXPECT_FALSE(e.variants[4].attrs.display.has_value());
  EXPECT_TRUE(e.variants[4].attrs.transparent.has_value());
}

// `B {}` and `C()` have delimiters with nothing between them and must come out like the plain `A`.
// An enum without variants builds too and is not an error.
TEST(Inheritance, UnitShapesHaveNoFields) {
  ParsedFixture s = parse_fixture("#[error(\"u\")] struct S;");
  fm::Input a = build_model(s);
  EXPECT_TRUE(struct_of(a).fields.empty());
  EXPECT_EQ(struct_of(a).ident.text, "S");
  ParsedFixture e = parse_fixture("enum E { A, B {}, C() }");
  fm::Input b = build_model(e);
  ASSERT_EQ(enum_of(b).variants.size(), 3u);
  for (const auto& v : enum_of(b).variants) EXPECT_TRUE(v.fields.empty());
  ParsedFixture empty = parse_fixture("enum E {}");
  EXPECT_TRUE(enum_of(build_model(empty)).variants.empty());
}

// ---------------------------------------------------------------------------------------------
// Which field types mention a type parameter.

struct GenericCase {
  const char* ty;
  bool contains;
};

class ContainsGeneric : public ::testing::TestWithParam<GenericCase> {};

// The struct declares a lifetime, two type parameters and a const parameter, but only `T` and `U`
// count. Each type is judged twice, by the flag stored in the model and by asking the scope
// directly, so that the two cannot drift apart.
TEST_P(ContainsGeneric, OnlyTypePathsAreLookedInto) {
  const GenericCase& c = GetParam();
  std::string source = std::string("struct S<'a, T, U: Clone = u8, const N: usize> { f: ") + c.ty + " }";
  ParsedFixture p = parse_fixture(source);
  fm::Input input = build_model(p);
  ASSERT_EQ(struct_of(input).fields.size(), 1u);
  EXPECT_EQ(struct_of(input).fields[0].contains_generic, c.contains) << c.ty;
  fm::ParamsInScope scope(p.input.generics);
  EXPECT_EQ(scope.intersects(p.input.fields.fields[0].ty), c.contains) << c.ty;
}

// A hit is a path that is just the parameter's name, or a type argument of a path that is itself a
// hit. `<X as Tr<T>>::A` counts through the arguments of `Tr`, but `<T as Tr>::A` does not, as the
// type before `as` is not looked into. References, slices, arrays, tuples and function types stop
// the walk even inside an argument, so `Vec<&T>` is false. `r#T` is true: unlike in member
// equality, rawness is ignored here.
INSTANTIATE_TEST_SUITE_P(
    Table, ContainsGeneric,
    ::testing::Values(
        GenericCase{"T", true}, GenericCase{"U", true}, GenericCase{"Option<T>", true}, GenericCase{"&'a T", false},
        GenericCase{"PhantomData<fn() -> T>", false}, GenericCase{"Vec<T>", true}, GenericCase{"Option<Box<T>>", true},
        GenericCase{"std::result::Result<u8, T>", true}, GenericCase{"a::B<u8>::C<T>", true},
        GenericCase{"HashMap<String, Vec<Option<U>>>", true}, GenericCase{"Vec<T,>", true}, GenericCase{"&T", false},
        GenericCase{"[T; 4]", false}, GenericCase{"[T]", false}, GenericCase{"(T, u8)", false},
        GenericCase{"(T)", false}, GenericCase{"*const T", false}, GenericCase{"Box<dyn Fn(T)>", false},
        GenericCase{"dyn Tr<T>", false}, GenericCase{"impl Tr<T>", false}, GenericCase{"fn(T)", false},
        GenericCase{"T::Assoc", false}, GenericCase{"<T as Tr>::A", false}, GenericCase{"<X as Tr<T>>::A", true},
        GenericCase{"<X as Tr>::A<T>", true}, GenericCase{"Vec<&T>", false}, GenericCase{"Iterator<Item = T>", false},
        GenericCase{"F<'a>", false}, GenericCase{"Fn(T) -> T", false}, GenericCase{"::T", false},
        GenericCase{"T<>", false}, GenericCase{"N", false}, GenericCase{"a", false}, GenericCase{"V", false},
        GenericCase{"r#T", true}, GenericCase{"m!(T)", false}, GenericCase{"!", false},
        GenericCase{"Vec<[T; 2]>", false}));

// The parameters run from `P0` to `P999`. `P1000` is not one of them, though it begins with `P1`,
// `P10` and `P100`, which all are, so a lookup that matched prefixes would fail here. `P999` is
// the last one declared and would be missed by a list cut short.
TEST(ContainsGeneric, ManyParametersInScope) {
  std::string source = "struct S<";
  for (int i = 0; i < 1000; ++i) {
    source += 'P';
    source += std::to_string(i);
    source += ", ";
  }
  source += "> { a: P999, b: Vec<P0>, c: P1000, d: Q }";
  ParsedFixture p = parse_fixture(source);
  fm::Input input = build_model(p);
  const auto& f = struct_of(input).fields;
  ASSERT_EQ(f.size(), 4u);
  EXPECT_TRUE(f[0].contains_generic);
  EXPECT_TRUE(f[1].contains_generic);
  EXPECT_FALSE(f[2].contains_generic);
  EXPECT_FALSE(f[3].contains_generic);
}

// The flag starts as true on purpose. A walk without a hit leaves it alone, so one flag can gather
// the answer over several types, and a caller who wants the answer for a single type has to set it
// to false first.
TEST(ContainsGeneric, NoParametersNoHits) {
  fm::ParamsInScope none;
  ParsedFixture p = parse_fixture("struct S { t: T }");
  EXPECT_FALSE(none.intersects(p.input.fields.fields[0].ty));
  bool found = true;
  fm::crawl(none, p.input.fields.fields[0].ty, found);
  EXPECT_TRUE(found);  // the walk only ever sets the flag
}

// ---------------------------------------------------------------------------------------------
// Errors: the first one in source order wins, and a union is refused as a whole.

struct BuildErrorCase {
  const char* source;
  // The message, then ` @ ` and the range it is reported at, in the form that the fixture's
  // `error` prints.
  const char* expected;
};

class BuildError : public ::testing::TestWithParam<BuildErrorCase> {};

// This calls `from_syntax` directly, because the status is what is being tested; the input is only
// a place to write to and is not read after a failure.
TEST_P(BuildError, FirstErrorInSourceOrder) {
  const BuildErrorCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  fm::Input input;
  fm::Status built = fm::Input::from_syntax(p.input, input, fm::complete_message);
  ASSERT_FALSE(built.ok()) << c.source;
  EXPECT_EQ(p.error(built.error()), c.expected) << c.source;
}

// Attributes of the enum come before those of its variants, and a variant's own before those of
// its fields. In the fourth case `#[from(x)]` raises no error, so the first one is the `=` of
// `#[backtrace = 1]` at 1:42, ahead of `#[source(y)]`. A union is refused before its attributes
// are looked at: the bare `#[error]` in the last case goes unreported, and the range covers the
// whole item.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildError,
    ::testing::Values(
        BuildErrorCase{"#[error] enum E { #[source(x)] A }",
                       "expected attribute arguments in parentheses: #[error(...)] @ 1:3-1:8"},
        BuildErrorCase{"enum E { #[error] A(#[source(x)] u8) }",
                       "expected attribute arguments in parentheses: #[error(...)] @ 1:12-1:17"},
        BuildErrorCase{"enum E { A(#[source] #[source] u8), #[error] B }", "duplicate #[source] attribute @ 1:22-1:31"},
        BuildErrorCase{"struct S { #[from(x)] a: u8, #[backtrace = 1] b: u8, #[source(y)] c: u8 }",
                       "unexpected token in attribute @ 1:42-1:43"},
        BuildErrorCase{"#[error(\"m\", .0u8)] struct S(#[source = 1] u8);", "expected unsuffixed integer @ 1:15-1:18"},
        BuildErrorCase{"#[derive(Error)]\nunion U { a: u8 }", "union as errors are not supported @ 1:1-2:18"},
        BuildErrorCase{"pub union U<T> where T: Copy { #[error] a: T }",
                       "union as errors are not supported @ 1:1-1:47"}));

// ---------------------------------------------------------------------------------------------
// Mistakes in messages: each is the derive's own error, at the placeholder (the format string)
// or at the user's argument, naming the type or the variant and its fields.

#define RECURSES(placeholder, advice) \
  placeholder " displays `self`, the error inside its own Display, and recurses forever; use " advice " or a field"
// These are string literals, so that the table can join the range to them. The placeholder is
// named without its format options: `{self:>8}` is reported as `{self}`, and `{:>8}` and `{:.*}`
// as `{}`.
#define SELF_RECURSES \
  "`{self}` displays the error inside its own Display and recurses forever; use `{self:?}` or a field"

// An argument's range covers what wraps it: `&self` is 1:21-1:26. In `{:.*}` the precision takes
// the 3 first, so the value is `self`. `{1}` on `S(u8)` finds no field 1 and falls to argument 1.
// `.0.1` is reported whole, since `0.1` is a single literal in Rust, but the missing field is `0`.
// A list of fields stops after ten names: twelve fields give ten and "2 more". With `{1:?}` on the
// enum, `A` has a field 1 and passes, and the error names `E::B`.
INSTANTIATE_TEST_SUITE_P(
    Messages, BuildError,
    ::testing::Values(
        // Display of `self` inside its own Display: `{self}` at the format string, an argument
        // at the argument, whatever placeholder takes it and whatever wraps it.
        BuildErrorCase{"#[error(\"outer: {self}\")] struct S;", SELF_RECURSES " @ 1:9-1:24"},
        BuildErrorCase{"#[error(\"{self:?} {self:>8}\")] struct S;", SELF_RECURSES " @ 1:9-1:29"},
        BuildErrorCase{"enum E { #[error(\"{self}\")] A }", SELF_RECURSES " @ 1:18-1:26"},
        BuildErrorCase{"#[error(\"{self}\")] enum E { A, B }", SELF_RECURSES " @ 1:9-1:17"},
        BuildErrorCase{"#[error(\"{}\", self)] struct S;", RECURSES("`{}`", "`{:?}`") " @ 1:15-1:19"},
        BuildErrorCase{"#[error(\"{} {}\", 1, &self)] struct S;", RECURSES("`{}`", "`{:?}`") " @ 1:21-1:26"},
        BuildErrorCase{"#[error(\"{:>8}\", (*self))] struct S;", RECURSES("`{}`", "`{:?}`") " @ 1:18-1:25"},
        BuildErrorCase{"#[error(\"{:.*}\", 3, self)] struct S;", RECURSES("`{}`", "`{:?}`") " @ 1:21-1:25"},
        BuildErrorCase{"#[error(\"{0}\", self)] struct S { a: u8 }", RECURSES("`{0}`", "`{0:?}`") " @ 1:16-1:20"},
        BuildErrorCase{"#[error(\"{1}\", a, self)] struct S(u8);", RECURSES("`{1}`", "`{1:?}`") " @ 1:19-1:23"},
        BuildErrorCase{"#[error(\"{x}\", x = self)] struct S;", RECURSES("`{x}`", "`{x:?}`") " @ 1:20-1:24"},
        BuildErrorCase{"#[error(\"{a}\", a = self)] struct S { a: u8 }", RECURSES("`{a}`", "`{a:?}`") " @ 1:20-1:24"},
        // A shorthand naming no field, from its `.` to the name.
        BuildErrorCase{"#[error(\"{}\", .size)] struct Config { len: usize, path: String }",
                       "no field `size` on `Config`; fields: `len`, `path` @ 1:15-1:20"},
        BuildErrorCase{"#[error(\"{}\", f(.len, .1))] struct Config { len: usize }",
                       "no field `1` on `Config`; fields: `len` @ 1:23-1:25"},
        BuildErrorCase{"#[error(\"{}\", .0.1)] struct S { a: (u8, u8) }",
                       "no field `0` on `S`; fields: `a` @ 1:15-1:19"},
        BuildErrorCase{"#[error(\"{}\", .1)] struct Code(u16);", "no field `1` on `Code`; fields: `0` @ 1:15-1:17"},
        BuildErrorCase{"#[error(\"{}\", .0)] struct Unit;", "no field `0` on `Unit`; it has no fields @ 1:15-1:17"},
        BuildErrorCase{"#[error(\"{}\", .x)] struct r#S { r#type: u8 }",
                       "no field `x` on `r#S`; fields: `r#type` @ 1:15-1:17"},
        BuildErrorCase{"enum E { A, #[error(\"{}\", .x)] B { y: u8 } }",
                       "no field `x` on `E::B`; fields: `y` @ 1:27-1:29"},
        // An enum's message is checked in every variant that takes it.
        BuildErrorCase{"#[error(\"{}\", .x)] enum E { A { x: u8 }, B { y: u8 } }",
                       "no field `x` on `E::B`; fields: `y` @ 1:15-1:17"},
        BuildErrorCase{"#[error(\"{}\", .z)] struct S { a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, h: u8, "
                       "i: u8, j: u8, k: u8, l: u8 }",
                       "no field `z` on `S`; fields: `a`, `b`, `c`, `d`, `e`, `f`, `g`, `h`, `i`, `j` and 2 more "
                       "@ 1:15-1:17"},
        // `{N}` that is neither a field nor one of the arguments.
        BuildErrorCase{"#[error(\"{0} {1}\")] struct Code(u16);",
                       "no field `1` on `Code`, and the message has no argument 1; fields: `0` @ 1:9-1:18"},
        BuildErrorCase{"#[error(\"{0}\")] struct S { a: u8 }",
                       "no field `0` on `S`, and the message has no argument 0; fields: `a` @ 1:9-1:14"},
        BuildErrorCase{"#[error(\"{2}\", a, b)] struct U;",
                       "no field `2` on `U`, and the message has no argument 2; it has no fields @ 1:9-1:14"},
        BuildErrorCase{"#[error(\"{1:?}\")] enum E { A(u8, u16), B(u8) }",
                       "no field `1` on `E::B`, and the message has no argument 1; fields: `0` @ 1:9-1:16"}));

#undef RECURSES
#undef SELF_RECURSES

// Messages that look close to the mistakes above and are fine.
class MessageFine : public ::testing::TestWithParam<const char*> {};

// The error is read only when the check fails, since GoogleTest evaluates what is streamed after
// an expectation only then.
TEST_P(MessageFine, Builds) {
  ParsedFixture p = parse_fixture(GetParam());
  fm::Input input;
  fm::Status built = fm::Input::from_syntax(p.input, input, fm::complete_message);
  EXPECT_TRUE(built.ok()) << GetParam() << ": " << p.error(built.error());
}

// In `{:.*?} {}` the 1 is the precision, `self` is shown by Debug and `{}` takes 2.5, so nothing
// recurses. `{0}` on `S(u8)` is the field, although argument 0 is `self`. In `{} {1}` the named
// `b` also counts as position 1. For `x = 1 2` the arguments cannot be counted, so `{3}` is not
// reported as missing. 4294967296 is one more than 32 bits can hold and must not wrap round to
// position 0.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageFine,
    ::testing::Values(
        // `self` by another trait, through a field, or by name of a field.
        "#[error(\"{self:?} {self:#x} {self:p}\")] struct S;", "#[error(\"{:?} {:e}\", self, &self)] struct S;",
        "#[error(\"{} {:?}\", self.a, self)] struct S { a: u8 }", "#[error(\"{x}\", x = self.a)] struct S { a: u8 }",
        "#[error(\"{self:? }\")] struct S;",
        // The precision `.*` takes the argument in turn, and the value the one after it.
        "#[error(\"{:.*?} {}\", 1, self, 2.5)] struct S;",
        // Positions the arguments give, named ones included; `{0}` on a tuple struct is its field.
        "#[error(\"{1}\", a, b)] struct S;", "#[error(\"{0}\", a)] struct S { x: u8 }",
        "#[error(\"{} {1}\", a, b = 2)] struct S;", "#[error(\"{0} {0:?}\", self)] struct S(u8);",
        "#[error(\"{:1$}\", a, 5)] struct S;", "#[error(\"{0:.*}\", 3)] struct S(f64);",
        // A name that is no field may be a constant in scope.
        "#[error(\"{name} {self_}\")] struct S;",
        // Shorthands naming fields, whether the user writes the name raw or not.
        "#[error(\"{}\", .r#type)] struct S { r#type: u8 }", "#[error(\"{}\", .try)] struct S { r#try: u8 }",
        "#[error(\"{}\", .r#a + .b)] enum E { A { a: u8, b: u8 }, B { b: u8, r#a: u8 } }",
        "#[error(\"{}\", .0.1)] struct S((u8, u8));",
        // Arguments the scanner cannot step over: their positions are the compiler's to judge.
        "#[error(\"{3}\", x = 1 2)] struct S;",
        // A message the compiler reports itself, as the user wrote it.
        "#[error(\"{self\")] struct S;", "#[error(\"{ self}\")] struct S;", "#[error(\"{4294967296}\")] struct S;"));

}  // namespace
