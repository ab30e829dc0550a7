// The small forms both generators share: field patterns, the source object and the spans of
// errors about a field's type, From initialisers, and the recognition and unwrapping of option
// types.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "expand/helpers.hpp"
#include "model/ast.hpp"
#include "support/expand_fixture.hpp"
#include "valid/prop.hpp"

namespace {

namespace tok = faultmark::tok;
using faultmark::Vec;

// The model of a struct fixture; the fixture must outlive it.
faultmark::Struct model(const ParsedFixture& p) {
  faultmark::Input input = build_model(p);
  faultmark::Struct* item = input.as_struct();
  if (item == nullptr) throw std::runtime_error("the fixture is no struct");
  return std::move(*item);
}

TEST(ExpandHelpers, OptionTypeRecognition) {
  struct Case {
    const char* ty;
    const char* inner;  // nullptr: not an option
  };
  const Case cases[] = {
      {"Option<T>", "T"},        {"std::option::Option<T>", "T"}, {"core::option::Option<Box<T>>", "Box<T>"},
      {"crate::Option<T>", "T"}, {"<X as Y>::Option<T>", "T"},    {"Option<Option<T>>", "Option<T>"},
      {"Option", nullptr},       {"Option<'a>", nullptr},         {"Option<T, U>", nullptr},
      {"&Option<T>", nullptr},   {"Box<Option<T>>", nullptr},     {"Opt<T>", nullptr},
      {"(Option<T>)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    const ParsedFixture p = parse_fixture(std::string("struct S { f: ") + c.ty + " }");
    const faultmark::syn::Type& ty = p.input.fields.fields[0].ty;
    EXPECT_EQ(faultmark::type_is_option(ty), c.inner != nullptr);
    EXPECT_EQ(canon(faultmark::unoptional_type(ty)), canon_rust(c.inner != nullptr ? c.inner : c.ty));
  }
}

TEST(ExpandHelpers, UnoptionalTypeRemovesOneLayerAndKeepsSpans) {
  const ParsedFixture p = parse_fixture("struct S { f: Option<Option<T>> }");
  const tok::Range inner = faultmark::unoptional_type(p.input.fields.fields[0].ty);
  EXPECT_EQ(canon(inner), canon_rust("Option<T>"));
  EXPECT_EQ(span_runs(inner, p.fixture), "[Option]@1:22-1:28 [<]@1:28-1:29 [T]@1:29-1:30 [>]@1:30-1:31");
}

// A unit struct and an empty braced one share `{}`, which Rust accepts as a pattern for both.
// Tuple fields have no names to bind, so they become `_0`, `_1` by position, and a raw identifier
// keeps its `r#`.
TEST(ExpandHelpers, FieldPatterns) {
  struct Case {
    const char* item;
    const char* pat;
  };
  const Case cases[] = {
      {"struct S;", "{}"},
      {"struct S {}", "{}"},
      {"struct S { code: u16, msg: String }", "{ code, msg }"},
      {"struct S(String, u8);", "(_0, _1)"},
      {"struct S { r#type: u8 }", "{ r#type }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const ParsedFixture p = parse_fixture(c.item);
    EXPECT_EQ(canon(faultmark::fields_pat(model(p).fields)), canon_rust(c.pat));
  }
}

// The fields whose bindings the message names, which a packed struct's `fmt` copies: by
// placeholder, by shorthand, inside an expression, as a width or precision; every field for a
// function.
TEST(ExpandHelpers, FieldsNamedByMessage) {
  struct Case {
    const char* item;
    const char* used;
  };
  const Case cases[] = {
      {"#[error(\"plain\")] struct S { a: u8, b: u8 }", "00"},
      {"#[error(\"{b}\")] struct S { a: u8, b: u8 }", "01"},
      {"#[error(\"{}\", .a.len())] struct S { a: u8, b: u8 }", "10"},
      {"#[error(\"{} {}\", f(b), .0)] struct S(u8, u8);", "10"},
      {"#[error(\"{1:?}\")] struct S(u8, u8, u8);", "010"},
      {"#[error(fmt = show)] struct S { a: u8, b: u8 }", "11"},
      // A width or precision by name is captured from the scope, where the field is bound.
      {"#[error(\"{a:>w$.p$} {:q$}\", 1)] struct S { a: u8, w: usize, p: usize, q: usize, r: u8 }", "11110"},
      {"#[error(\"{{b}} {:>1$}\", .0, 2)] struct S(u8, usize, u8);", "100"},
      {"#[error(\"{{b}}\")] struct S { a: u8, b: u8 }", "00"},
      // A fill or a trait letter of a spec names no field, whatever the fields are called.
      {"#[error(\"{a:x} {a:e>5} {a:b}\")] struct S { a: u32, x: String, e: String, b: String }", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const ParsedFixture p = parse_fixture(c.item);
    const faultmark::Struct s = model(p);
    ASSERT_TRUE(s.attrs.display);
    const Vec<bool> used = faultmark::fields_named_by(s.fields, *s.attrs.display);
    std::string got;
    for (const bool u : used) got += u ? '1' : '0';
    EXPECT_EQ(got, c.used);
  }
}

// Shown at the members, resolved at the call site: where the message's uses of them resolve too.
TEST(ExpandHelpers, FieldPatternBindingsCarryMemberSpans) {
  const ParsedFixture named = parse_fixture("struct S { code: u16, msg: String }");
  EXPECT_EQ(span_runs(faultmark::fields_pat(model(named).fields).range(), named.fixture),
            "[{]@call_site [code]@1:12-1:16/call_site [,]@call_site [msg]@1:23-1:26/call_site "
            "[}]@call_site");
  // A tuple field has no name in the source to point at, so its binding takes the span of the
  // message literal, 1:9-1:12.
  const ParsedFixture tuple = parse_fixture("#[error(\"m\")] struct S(String, u8);");
  EXPECT_EQ(span_runs(faultmark::fields_pat(model(tuple).fields).range(), tuple.fixture),
            "[(]@call_site [_0]@1:9-1:12/call_site [,]@call_site [_1]@1:9-1:12/call_site "
            "[)]@call_site");
}

// Errors about a field's type point at the name of its type, looking through an `Option`; at the
// first token of a type that is no path; and, for a source that only its name made one, at the
// name.
TEST(ExpandHelpers, TypeSpans) {
  const ParsedFixture p = parse_fixture(
      "struct S { a: std::path::PathBuf, b: Option<io::Error>, c: &'static str, #[source] d: u8, "
      "source: Box<u8>, #[from] e: E, f: (u8,) }");
  const faultmark::Struct s = model(p);
  const char* const types[] = {"1:26-1:33",  "1:49-1:54",   "1:60-1:61",  "1:87-1:89",
                               "1:99-1:102", "1:119-1:120", "1:125-1:130"};
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.fixture.span(faultmark::type_span(s.fields[i])), types[i]);
  }
  EXPECT_EQ(p.fixture.span(faultmark::source_type_span(s.fields[3])), "1:87-1:89");
  EXPECT_EQ(p.fixture.span(faultmark::source_type_span(s.fields[4])), "1:91-1:97");
  EXPECT_EQ(p.fixture.span(faultmark::source_type_span(s.fields[5])), "1:119-1:120");
}

// The runtime's `source` by its path, shown at the span given and resolved at the call site;
// the reference keeps its own spans.
TEST(ExpandHelpers, SourceObject) {
  const ParsedFixture p = parse_fixture("struct S { a: u8 }");
  const faultmark::Struct s = model(p);
  tok::TokenStream reference;
  reference.push_ident("source", tok::call_site);
  const tok::TokenStream object = faultmark::source_object(reference, faultmark::type_span(s.fields[0]));
  EXPECT_EQ(canon(object), canon_rust("faultmark::__private::source(source).faultmark_source()"));
  EXPECT_EQ(span_runs(object.range(), p.fixture),
            "[faultmark :: __private :: source]@1:15-1:17/call_site [(]@1:15-1:17 [source]@call_site "
            "[) . faultmark_source ( )]@1:15-1:17");
}

TEST(ExpandHelpers, FromInitializers) {
  struct Case {
    const char* item;
    const char* init;
  };
  const Case cases[] = {
      {"struct S(#[from] io::Error);", "{ 0: source, }"},
      {"struct S { #[from] inner: Option<io::Error> }", "{ inner: ::core::option::Option::Some(source), }"},
      {"struct S { #[from] source: Inner, #[backtrace] bt: Option<Backtrace> }",
       "{ source: source, bt: ::core::option::Option::Some(faultmark::__private::Backtrace::capture()), }"},
      {"struct S { #[from] source: Inner, bt: Backtrace }",
       "{ source: source, bt: ::core::convert::From::from(faultmark::__private::Backtrace::capture()), }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const ParsedFixture p = parse_fixture(c.item);
    const faultmark::Struct s = model(p);
    const faultmark::Field* backtrace = s.fields.size() > 1 ? &s.fields[1] : nullptr;
    EXPECT_EQ(canon(faultmark::from_initializer(s.fields[0], backtrace)), canon_rust(c.init));
  }
}

// The captured backtrace's type is shown at the field's type, resolved at the call site.
TEST(ExpandHelpers, FromInitializerMembersKeepTheirSpans) {
  const ParsedFixture p = parse_fixture("struct S { #[from] inner: E, bt: Backtrace }");
  const faultmark::Struct s = model(p);
  EXPECT_EQ(span_runs(faultmark::from_initializer(s.fields[0], &s.fields[1]).range(), p.fixture),
            "[{]@call_site [inner]@1:20-1:25 [: source ,]@call_site [bt]@1:30-1:32 "
            "[: :: core :: convert :: From :: from ( faultmark :: __private ::]@call_site "
            "[Backtrace]@1:34-1:43/call_site [:: capture ( ) ) , }]@call_site");
}

}  // namespace
