// Field roles: which field is the from, source and backtrace field of a struct or variant,
// what a backtrace type is, what an enum has, and the span source-role code carries.
#include <gtest/gtest.h>

#include <string>

#include "model/ast.hpp"
#include "model/member_span.hpp"
#include "support/model_fixture.hpp"
#include "valid/prop.hpp"

namespace fm = faultmark;

namespace {

// The member of a field as text, or "-" for none.
std::string name(const fm::Field* f) { return f == nullptr ? "-" : emitted_text(f->member); }

// Expected fields are given by member text: a name for a named field, an index such as 1 for a
// tuple field, and - for no field. The last column is - when the backtrace field is also the from
// field.
struct RoleCase {
  const char* source;  // a struct
  const char* from;
  const char* source_field;
  const char* backtrace;
  const char* distinct_backtrace;
};

// Both parameterized tests below run on each row, so a struct and a variant with the same fields
// must get the same roles.
class Roles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(Roles, OfAStruct) {
  const RoleCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  fm::Input input = build_model(p);
  // Stops here if the model is not a struct, before struct_of is used on it.
  ASSERT_NE(input.as_struct(), nullptr);
  const fm::Struct& s = struct_of(input);
  EXPECT_EQ(name(fm::from_field(s)), c.from) << c.source;
  EXPECT_EQ(name(fm::source_field(s)), c.source_field) << c.source;
  EXPECT_EQ(name(fm::backtrace_field(s)), c.backtrace) << c.source;
  EXPECT_EQ(name(fm::distinct_backtrace_field(s)), c.distinct_backtrace) << c.source;
}

TEST_P(Roles, OfTheSameFieldsAsAVariant) {
  const RoleCase& c = GetParam();
  // `struct S ...;` / `struct S {...}` becomes `enum E { S ... }`.
  std::string body = c.source;
  // Cuts the first seven characters without looking at them, so each row must begin with exactly
  // "struct ".
  body = body.substr(std::string("struct ").size());
  // Tuple and unit structs end in a semicolon, which is not allowed inside an enum body:
  // "S(io::Error, String);" becomes "enum E { S(io::Error, String) }". The emptiness test comes
  // first because back() on an empty string is undefined.
  if (!body.empty() && body.back() == ';') body.pop_back();
  ParsedFixture p = parse_fixture("enum E { " + body + " }");
  fm::Input input = build_model(p);
  // Guards the index below, and shows that the rewritten text still describes a single variant.
  ASSERT_EQ(enum_of(input).variants.size(), 1u);
  const fm::Variant& v = enum_of(input).variants[0];
  EXPECT_EQ(name(fm::from_field(v)), c.from) << body;
  EXPECT_EQ(name(fm::source_field(v)), c.source_field) << body;
  EXPECT_EQ(name(fm::backtrace_field(v)), c.backtrace) << body;
  EXPECT_EQ(name(fm::distinct_backtrace_field(v)), c.distinct_backtrace) << body;
}

// For the source role, #[source] beats #[from], which beats a field named source; a type alone
// gives no source role. In the first row a is therefore the source although b is the from field.
// For the backtrace role, #[backtrace] beats the type, so bt wins over the earlier trace; without
// the attribute the first field of a backtrace type is taken. Option<Backtrace> does not count by
// type and needs the attribute. Of two #[from] fields, the first is used.
INSTANTIATE_TEST_SUITE_P(
    Table, Roles,
    ::testing::Values(RoleCase{"struct S { #[source] a: io::Error, #[from] b: String }", "b", "a", "-", "-"},
                      RoleCase{"struct S { source: io::Error, #[source] cause: fmt::Error }", "-", "cause", "-", "-"},
                      RoleCase{"struct S { source: io::Error, #[from] cause: fmt::Error }", "cause", "cause", "-", "-"},
                      RoleCase{"struct S { a: u8, source: io::Error }", "-", "source", "-", "-"},
                      // Written raw, the name is the same field but not the cause by its name.
                      RoleCase{"struct S { a: u8, r#source: String }", "-", "-", "-", "-"},
                      RoleCase{"struct S(io::Error, String);", "-", "-", "-", "-"},
                      RoleCase{"struct S(u8, #[source] io::Error);", "-", "1", "-", "-"},
                      RoleCase{"struct S { #[source] #[from] a: E, #[from] b: E }", "a", "a", "-", "-"},
                      RoleCase{"struct S { trace: Backtrace, #[backtrace] bt: std::backtrace::Backtrace }", "-", "-",
                               "bt", "bt"},
                      RoleCase{"struct S { one: Backtrace, two: Backtrace }", "-", "-", "one", "one"},
                      RoleCase{"struct S { a: Option<Backtrace> }", "-", "-", "-", "-"},
                      RoleCase{"struct S { #[backtrace] a: Option<Backtrace> }", "-", "-", "a", "a"},
                      RoleCase{"struct S { #[from] #[backtrace] a: E }", "a", "a", "a", "-"},
                      RoleCase{"struct S { #[from] a: E, b: Backtrace }", "a", "a", "b", "b"},
                      RoleCase{"struct S(#[from] E, Backtrace);", "0", "0", "1", "1"},
                      RoleCase{"struct S(#[from] #[backtrace] E);", "0", "0", "0", "-"},
                      RoleCase{"struct S;", "-", "-", "-", "-"}));

// Calls the overload that takes the backtrace field and the from field directly. It returns the
// backtrace field unless both have the same member, and a null from field excludes nothing.
TEST(Roles, DistinctBacktraceComparesMembers) {
  ParsedFixture p = parse_fixture("struct S { a: E, b: Backtrace }");
  fm::Input input = build_model(p);
  // A reference into the model, so input must outlive it and the pointers taken from it below.
  const auto& f = struct_of(input).fields;
  EXPECT_EQ(fm::distinct_backtrace_field(&f[1], nullptr), &f[1]);
  EXPECT_EQ(fm::distinct_backtrace_field(&f[1], &f[0]), &f[1]);
  EXPECT_EQ(fm::distinct_backtrace_field(&f[1], &f[1]), nullptr);
  // The same member in another field sequence is the same field for this purpose.
  fm::Field other;
  // Only the member is copied, so this object has another address and no matching type. A null
  // result therefore proves that members are compared, not pointers.
  other.member = f[1].member;
  EXPECT_EQ(fm::distinct_backtrace_field(&f[1], &other), nullptr);
}

// The type is written as source text and spliced into a struct with one field, so it must be valid
// in that position.
struct BacktraceTypeCase {
  const char* ty;
  bool is_backtrace;
};

class BacktraceType : public ::testing::TestWithParam<BacktraceTypeCase> {};

// Asks the question twice, of the parsed type and of the finished model field, which must agree.
// The field has no attribute, so the answer rests on the type alone.
TEST_P(BacktraceType, ByTheLastSegment) {
  const BacktraceTypeCase& c = GetParam();
  ParsedFixture p = parse_fixture(std::string("struct S { f: ") + c.ty + " }");
  EXPECT_EQ(fm::type_is_backtrace(p.input.fields.fields[0].ty), c.is_backtrace) << c.ty;
  fm::Input input = build_model(p);
  EXPECT_EQ(fm::is_backtrace(struct_of(input).fields[0]), c.is_backtrace) << c.ty;
}

// The last path segment must be exactly Backtrace, in that case, and carry no arguments; empty
// angle brackets count as none. What comes before it does not matter, so <T as Tr>::Backtrace
// passes while Backtrace::Inner fails. Wrappers are not looked into: references, parentheses,
// arrays and Option, Box or Arc around it all give false.
INSTANTIATE_TEST_SUITE_P(
    Table, BacktraceType,
    ::testing::Values(BacktraceTypeCase{"Backtrace", true}, BacktraceTypeCase{"std::backtrace::Backtrace", true},
                      BacktraceTypeCase{"backtrace::Backtrace", true},
                      BacktraceTypeCase{"::std::backtrace::Backtrace", true}, BacktraceTypeCase{"Backtrace<>", true},
                      BacktraceTypeCase{"<T as Tr>::Backtrace", true}, BacktraceTypeCase{"Backtrace::Inner", false},
                      BacktraceTypeCase{"Backtrace<u8>", false}, BacktraceTypeCase{"Option<Backtrace>", false},
                      BacktraceTypeCase{"Box<Backtrace>", false}, BacktraceTypeCase{"&Backtrace", false},
                      BacktraceTypeCase{"Arc<Backtrace>", false}, BacktraceTypeCase{"backtrace", false},
                      BacktraceTypeCase{"BackTrace", false}, BacktraceTypeCase{"(Backtrace)", false},
                      BacktraceTypeCase{"[Backtrace; 1]", false}));

// ---------------------------------------------------------------------------------------------
// What an enum has, after its variants inherited from it.

struct EnumCase {
  // A whole enum item, including attributes on the enum itself, since these reach its variants.
  const char* source;
  bool has_source;
  bool has_backtrace;
  bool has_display;
};

class EnumRoles : public ::testing::TestWithParam<EnumCase> {};

TEST_P(EnumRoles, AcrossVariants) {
  const EnumCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  fm::Input input = build_model(p);
  // Stops the test if the model is not an enum, before enum_of is used below.
  ASSERT_NE(input.as_enum(), nullptr);
  EXPECT_EQ(fm::has_source(enum_of(input)), c.has_source) << c.source;
  EXPECT_EQ(fm::has_backtrace(enum_of(input)), c.has_backtrace) << c.source;
  EXPECT_EQ(fm::has_display(enum_of(input)), c.has_display) << c.source;
}

// One variant with a source or backtrace is enough for the enum to have it, and a transparent
// variant counts as having a source. Display differs: one variant with a message is enough, but
// transparent variants count only if all are transparent, so A transparent beside a plain B gives
// false. The empty enum gives true, as there is no variant to break that rule.
INSTANTIATE_TEST_SUITE_P(
    Table, EnumRoles,
    ::testing::Values(EnumCase{"enum E {}", false, false, true},
                      EnumCase{"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", true, false, true},
                      EnumCase{"enum E { #[error(transparent)] A(X), B }", true, false, false},
                      EnumCase{"enum E { A, #[error(\"b\")] B }", false, false, true},
                      EnumCase{"enum E { A, B }", false, false, false},
                      EnumCase{"#[error(\"e\")] enum E { A, B }", false, false, true},
                      EnumCase{"#[error(transparent)] enum E { A(X), B(Y) }", true, false, true},
                      EnumCase{"enum E { A { source: X }, B(u8) }", true, false, false},
                      EnumCase{"enum E { A(#[from] X), B { trace: Backtrace } }", true, true, false},
                      EnumCase{"enum E { A(#[backtrace] Option<Backtrace>) }", false, true, false}));

// ---------------------------------------------------------------------------------------------
// The span of source-role code.

TEST(SourceSpan, AttributeIdentifierElseMember) {
  // Columns count from 1 and the end is exclusive. "struct S { " fills columns 1 to 11, so #[
  // takes 12 and 13 and the six letters of source run from 14 up to 20.
  ParsedFixture p = parse_fixture("struct S { #[source] a: E, #[from] b: E, #[from] #[source] c: E, source: E }");
  fm::Input input = build_model(p);
  const auto& f = struct_of(input).fields;
  // The checks below index four fields, so a wrong count must stop the test first.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(p.range(fm::source_span(f[0])), "1:14-1:20");  // `source` of #[source]
  EXPECT_EQ(p.range(fm::source_span(f[1])), "1:30-1:34");  // `from` of #[from]
  EXPECT_EQ(p.range(fm::source_span(f[2])), "1:52-1:58");  // #[source] wins over #[from]
  EXPECT_EQ(p.range(fm::source_span(f[3])), "1:66-1:72");  // the field's own name
  // Compares the span itself and not just its printed range, which shows that the fallback is the
  // member's span.
  EXPECT_EQ(fm::source_span(f[3]), fm::member_span(f[3].member));
}

TEST(BacktraceSpan, AttributeIdentifierElseMember) {
  ParsedFixture p = parse_fixture("struct S { #[backtrace] a: X, trace: Backtrace }");
  fm::Input input = build_model(p);
  const auto& f = struct_of(input).fields;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(p.range(fm::backtrace_span(f[0])), "1:14-1:23");  // `backtrace` of #[backtrace]
  // This field has its role by type and no attribute, so the span falls back to the name trace.
  EXPECT_EQ(fm::backtrace_span(f[1]), fm::member_span(f[1].member));
}

// A tuple field has no name in the source to point at. Its index takes the span of the message
// literal in #[error("m")]: the quotes and the m fill columns 9 to 11, giving 1:9-1:12.
TEST(SourceSpan, TupleFieldTakesTheInheritedSpan) {
  ParsedFixture p = parse_fixture("#[error(\"m\")] struct S(X);");
  fm::Input input = build_model(p);
  EXPECT_EQ(p.range(fm::source_span(struct_of(input).fields[0])), "1:9-1:12");
}

}  // namespace
