// Validation: each rule's message and the exact source range it covers, the order in which the
// rules are tried (with two broken rules the first one wins), and inputs that must pass.
//
// Every case goes the whole road from source text: lexed, parsed as a derive input, built into the
// model, validated. Ranges are `line:col-line:col` from the start of the error's first span to the
// end of its last; each case also names the source text the range must cover, so a table row
// can be checked by eye.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "fmt/fmt.hpp"
#include "model/ast.hpp"
#include "support/fixture.hpp"
#include "syntax/derive.hpp"
#include "syntax/ty.hpp"
#include "valid/valid.hpp"

namespace {

using namespace faultmark;

constexpr const char* kFromHere = "not expected here; the #[from] attribute belongs on a specific field";
constexpr const char* kSourceHere = "not expected here; the #[source] attribute belongs on a specific field";
constexpr const char* kBacktraceHere = "not expected here; the #[backtrace] attribute belongs on a specific field";
constexpr const char* kBoth = "cannot have both #[error(transparent)] and a display attribute";
constexpr const char* kOneField = "#[error(transparent)] requires exactly one field";
constexpr const char* kStructSource = "transparent error struct can't contain #[source]";
constexpr const char* kVariantSource = "transparent variant can't contain #[source]";
constexpr const char* kDupFrom = "duplicate #[from] attribute";
constexpr const char* kDupSource = "duplicate #[source] attribute";
constexpr const char* kDupBacktrace = "duplicate #[backtrace] attribute";
constexpr const char* kTransparentField =
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field";
constexpr const char* kFromOnSource = "#[from] is only supported on the source field, not any other field";
constexpr const char* kFromFields = "deriving From requires no fields other than source and backtrace";
constexpr const char* kLifetime =
    "non-static lifetimes are not allowed in the source of an error, because std::error::Error requires "
    "the source is dyn Error + 'static";
constexpr const char* kDisplayOnField =
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant";
constexpr const char* kMissingDisplay = "missing #[error(\"...\")] display attribute";
constexpr const char* kSameFrom = "cannot derive From because another variant has the same source type";

struct Case {
  const char* source;
  const char* message;  // nullptr: validation passes
  const char* range;    // "line:col-line:col"
  const char* covers;   // the source text in `range`
};

struct Outcome {
  bool ok = false;
  std::string message;
  std::string range;
  std::string covers;
};

// Byte offset of a 1-based line and column in `source`.
std::size_t offset(std::string_view source, const lex::Position& p) {
  std::size_t at = 0;
  for (std::uint32_t line = 1; line < p.line && at < source.size(); ++line) {
    at = source.find('\n', at);
    at = at == std::string_view::npos ? source.size() : at + 1;
  }
  return std::min(source.size(), at + p.column - 1);
}

Outcome run(std::string_view source) {
  Fixture fixture = lex_fixture(source);
  Result<syn::DeriveInput> parsed = syn::parse_derive_input(fixture.tokens);
  if (!parsed) {
    ADD_FAILURE() << "fixture does not parse: " << parsed.error().messages.front().text;
    return {};
  }
  Input input;
  Status built = Input::from_syntax(*parsed, input, complete_message);
  if (!built) {
    ADD_FAILURE() << "model building failed: " << built.error().messages.front().text;
    return {};
  }
  Status status = validate(input);
  if (status) return {true, "", "", ""};
  const Error& error = status.error();
  EXPECT_EQ(error.messages.size(), 1u);
  const syn::Message& m = error.messages.front();
  const lex::Position& start = fixture.spans[m.start].start;
  const lex::Position& end = fixture.spans[m.end].end;
  std::size_t from = offset(source, start);
  std::size_t to = std::max(from, offset(source, end));
  return {false, std::string(m.text), std::string(fixture.spans.format(m.start, m.end)),
          std::string(source.substr(from, to - from))};
}

template <std::size_t N>
void check(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Outcome outcome = run(c.source);
    if (c.message == nullptr) {
      EXPECT_TRUE(outcome.ok) << outcome.message << " at " << outcome.range << " (" << outcome.covers << ")";
      continue;
    }
    if (outcome.ok) {
      ADD_FAILURE() << "passed; expected: " << c.message;
      continue;
    }
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.range, c.range) << "covers: " << outcome.covers;
    EXPECT_EQ(outcome.covers, c.covers);
  }
}

// Struct, enum and variant attributes that belong on a field, and the display/transparent pair.
const Case kNonFieldAttrCases[] = {
    {"#[error(\"x\")] #[from] struct S(u8);", kFromHere, "1:15-1:22", "#[from]"},
    {"#[error(\"x\")] #[source] struct S(u8);", kSourceHere, "1:15-1:24", "#[source]"},
    {"#[error(\"x\")] #[backtrace] struct S(u8);", kBacktraceHere, "1:15-1:27", "#[backtrace]"},
    {"#[backtrace] #[source] #[from] struct S;", kFromHere, "1:24-1:31", "#[from]"},
    {"#[backtrace] #[source] struct S;", kSourceHere, "1:14-1:23", "#[source]"},
    {"#[error(\"x\")] #[error(transparent)] struct S(E);", kBoth, "1:1-1:14", "#[error(\"x\")]"},
    {"#[error(transparent)] #[error(\"x\")] struct S(E);", kBoth, "1:23-1:36", "#[error(\"x\")]"},
    {"#[error(transparent)] #[from] #[error(\"x\")] struct S(E);", kFromHere, "1:23-1:30", "#[from]"},
    {"#[from] enum E {}", kFromHere, "1:1-1:8", "#[from]"},
    {"#[error(\"e\")] #[backtrace] enum E { A }", kBacktraceHere, "1:15-1:27", "#[backtrace]"},
    {"#[error(\"e\")] #[error(transparent)] enum E { A(X) }", kBoth, "1:1-1:14", "#[error(\"e\")]"},
    {"enum E { #[error(\"a\")] A, #[source] B }", kSourceHere, "1:27-1:36", "#[source]"},
    {"enum E { #[error(\"a\")] #[from] A(X) }", kFromHere, "1:24-1:31", "#[from]"},
    {"enum E { #[error(\"a\")] #[error(transparent)] A(X) }", kBoth, "1:10-1:23", "#[error(\"a\")]"},
    // a message function is a display attribute too, and an enum's is inherited like a message
    {"#[error(transparent)] #[error(fmt = f)] struct S(E);", kBoth, "1:23-1:40", "#[error(fmt = f)]"},
    {"enum E { #[error(fmt = f)] #[error(transparent)] A(X) }", kBoth, "1:10-1:27", "#[error(fmt = f)]"},
    {"#[error(fmt = f)] enum E { #[error(transparent)] A(X), B }", nullptr, "", ""},
    // the enum's own attributes are checked before any variant
    {"#[source] enum E { #[error(transparent)] A(X, Y) }", kSourceHere, "1:1-1:10", "#[source]"},
};

// Transparent structs point at their attribute; transparent variants at the whole variant.
const Case kTransparentCases[] = {
    {"#[error(transparent)] struct S { a: A, b: B }", kOneField, "1:1-1:22", "#[error(transparent)]"},
    {"#[error(transparent)] struct S;", kOneField, "1:1-1:22", "#[error(transparent)]"},
    {"#[error(transparent)] struct S {}", kOneField, "1:1-1:22", "#[error(transparent)]"},
    {"#[error(transparent)] struct S(#[source] io::Error);", kStructSource, "1:32-1:41", "#[source]"},
    {"#[error(transparent)] struct S { #[from] #[source] e: io::Error }", kStructSource, "1:42-1:51", "#[source]"},
    // the field count is checked before the field attributes
    {"#[error(transparent)] struct S(#[from] A, #[from] B);", kOneField, "1:1-1:22", "#[error(transparent)]"},
    {"enum E { #[error(transparent)] A(X, Y) }", kOneField, "1:10-1:39", "#[error(transparent)] A(X, Y)"},
    {"enum E {\n    #[error(transparent)]\n    A {\n        x: X,\n        y: Y,\n    },\n}", kOneField, "2:5-6:6",
     "#[error(transparent)]\n    A {\n        x: X,\n        y: Y,\n    }"},
    {"enum E { #[error(transparent)] A }", kOneField, "1:10-1:33", "#[error(transparent)] A"},
    // inherited from the enum: the variant has no attribute of its own to point at
    {"#[error(transparent)] enum E { A(X), B(X, Y) }", kOneField, "1:38-1:45", "B(X, Y)"},
    {"enum E { #[error(transparent)] A(#[source] X) }", kVariantSource, "1:34-1:43", "#[source]"},
    {"#[error(transparent)] enum E { A(#[source] X) }", kVariantSource, "1:34-1:43", "#[source]"},
    {"enum E { #[error(transparent)] A(X, Y), #[source] B }", kOneField, "1:10-1:39", "#[error(transparent)] A(X, Y)"},
};

// Duplicates across fields, transparent on a field, and the from field beside another source.
const Case kFieldAttrCases[] = {
    {"struct S { #[from] a: A, #[from] b: B }", kDupFrom, "1:26-1:33", "#[from]"},
    {"struct S { #[source] a: A, #[source] b: B }", kDupSource, "1:28-1:37", "#[source]"},
    {"struct S { #[backtrace] a: Backtrace, #[backtrace] b: Backtrace }", kDupBacktrace, "1:39-1:51", "#[backtrace]"},
    {"struct S(#[source] A, u8, #[source] B);", kDupSource, "1:27-1:36", "#[source]"},
    // within one field: from, then source, then backtrace, then transparent
    {"struct S { #[from] #[source] #[backtrace] a: A, #[backtrace] #[source] #[from] b: B }", kDupFrom, "1:72-1:79",
     "#[from]"},
    {"struct S { #[source] #[backtrace] a: A, #[backtrace] #[source] b: B }", kDupSource, "1:54-1:63", "#[source]"},
    {"struct S { #[source] a: A, #[from] #[source] b: B }", kDupSource, "1:36-1:45", "#[source]"},
    {"struct S { #[backtrace] a: A, #[error(transparent)] #[backtrace] b: B }", kDupBacktrace, "1:53-1:65",
     "#[backtrace]"},
    {"struct S { #[error(transparent)] a: A }", kTransparentField, "1:12-1:33", "#[error(transparent)]"},
    {"#[error(\"x\")] struct S(u8, #[error(transparent)] E);", kTransparentField, "1:28-1:49", "#[error(transparent)]"},
    // the field checks run before the display check on fields
    {"struct S { #[error(\"x\")] #[error(transparent)] a: A }", kTransparentField, "1:26-1:47",
     "#[error(transparent)]"},
    {"struct S { #[error(\"x\")] a: A, #[from] b: B, #[from] c: C }", kDupFrom, "1:46-1:53", "#[from]"},
    // per-field checks come before the rules looked at after the pass
    {"struct S { #[from] a: A, #[source] #[error(transparent)] b: B }", kTransparentField, "1:36-1:57",
     "#[error(transparent)]"},
    {"struct S { #[from] a: A, #[source] b: B }", kFromOnSource, "1:12-1:19", "#[from]"},
    {"struct S { #[source] a: A, #[from] b: B }", kFromOnSource, "1:28-1:35", "#[from]"},
    {"struct S(#[source] A, #[from] B);", kFromOnSource, "1:23-1:30", "#[from]"},
    // a field named `source` is not a #[source] field for this rule
    {"struct S { source: A, #[from] b: B }", kFromFields, "1:23-1:30", "#[from]"},
};

// A from field may stand beside a backtrace field only.
const Case kFromCountCases[] = {
    {"struct S { #[from] source: io::Error, code: u16 }", kFromFields, "1:12-1:19", "#[from]"},
    {"struct S { #[from] source: io::Error, trace: Backtrace, code: u16 }", kFromFields, "1:12-1:19", "#[from]"},
    {"struct S { #[from] #[backtrace] source: io::Error, trace: Backtrace }", kFromFields, "1:12-1:19", "#[from]"},
    {"struct S { #[from] source: io::Error, #[backtrace] a: Backtrace, b: Backtrace }", kFromFields, "1:12-1:19",
     "#[from]"},
    {"struct S { #[from] source: io::Error, a: Backtrace, b: Backtrace }", kFromFields, "1:12-1:19", "#[from]"},
    {"struct S { #[from] source: io::Error, trace: Option<Backtrace> }", kFromFields, "1:12-1:19", "#[from]"},
    {"struct S(u8, #[from] io::Error);", kFromFields, "1:14-1:21", "#[from]"},
    // a from field of a backtrace type is its own backtrace field: nothing may stand beside it
    {"struct S { #[from] bt: Backtrace, code: u16 }", kFromFields, "1:12-1:19", "#[from]"},
    {"struct S { #[from] a: Backtrace, b: Backtrace }", kFromFields, "1:12-1:19", "#[from]"},
    {"enum E { #[error(\"a\")] A(#[from] X, u8) }", kFromFields, "1:26-1:33", "#[from]"},
};

// The type of the #[source] (else #[from]) field may name no lifetime other than 'static.
const Case kLifetimeCases[] = {
    {"struct S<'a> { #[source] inner: Cow<'a, str> }", kLifetime, "1:33-1:45", "Cow<'a, str>"},
    {"struct S<'a> { #[from] inner: &'a io::Error }", kLifetime, "1:31-1:44", "&'a io::Error"},
    {"struct S<'a> { #[source] inner: Box<Wrapped<'a>> }", kLifetime, "1:33-1:49", "Box<Wrapped<'a>>"},
    {"struct S<'a>(#[source] Option<&'a str>);", kLifetime, "1:24-1:39", "Option<&'a str>"},
    {"struct S<'a> { #[source] #[from] inner: Cow<'a, str> }", kLifetime, "1:41-1:53", "Cow<'a, str>"},
    // the count rule comes before the lifetime rule
    {"struct S<'a> { #[from] a: Cow<'a, str>, code: u16 }", kFromFields, "1:16-1:23", "#[from]"},
    {"struct S<'a> { #[from] a: A, #[source] b: Cow<'a, str> }", kFromOnSource, "1:16-1:23", "#[from]"},
    {"enum E<'a> { #[error(\"a\")] A(#[source] Cow<'a, str>) }", kLifetime, "1:40-1:52", "Cow<'a, str>"},
};

const Case kFieldDisplayCases[] = {
    {"struct S { #[error(\"x\")] a: A }", kDisplayOnField, "1:12-1:25", "#[error(\"x\")]"},
    {"#[error(\"s\")] struct S(u8, #[error(\"{0}\")] u8);", kDisplayOnField, "1:28-1:43", "#[error(\"{0}\")]"},
    {"enum E { #[error(\"a\")] A { #[error(\"x\")] a: A } }", kDisplayOnField, "1:28-1:41", "#[error(\"x\")]"},
    {"struct S { #[error(fmt = f)] a: A }", kDisplayOnField, "1:12-1:29", "#[error(fmt = f)]"},
};

// Missing variant displays and From conversions from one type in two variants.
const Case kEnumCases[] = {
    {"enum E { #[error(\"a\")] A, B }", kMissingDisplay, "1:27-1:28", "B"},
    {"enum E {\n    #[error(\"a\")]\n    A,\n    B {\n        code: u16,\n    },\n}", kMissingDisplay, "4:5-6:6",
     "B {\n        code: u16,\n    }"},
    {"enum E { A(u8), #[error(\"b\")] B }", kMissingDisplay, "1:10-1:15", "A(u8)"},
    {"enum E { #[error(fmt = f)] A, B }", kMissingDisplay, "1:31-1:32", "B"},
    {"enum E { #[error(transparent)] A(X), #[error(\"b\")] B, #[doc = \"c\"] C }", kMissingDisplay, "1:55-1:69",
     "#[doc = \"c\"] C"},
    // the variant's own rules come before the missing display
    {"enum E { #[error(\"a\")] A, #[source] B }", kSourceHere, "1:27-1:36", "#[source]"},
    {"enum E { #[error(\"a\")] A, B(#[error(transparent)] X) }", kTransparentField, "1:29-1:50",
     "#[error(transparent)]"},
    {"enum E { #[error(\"a\")] A(#[from] io::Error), #[error(\"b\")] B(#[from] io::Error) }", kSameFrom, "1:62-1:79",
     "#[from] io::Error"},
    {"#[error(\"e\")] enum E { A(#[from] io::Error), B { #[from] source: io::Error } }", kSameFrom, "1:50-1:75",
     "#[from] source: io::Error"},
    // types that print alike are one type
    {"#[error(\"e\")] enum E { A(#[from] io::Error), B(#[from] io :: Error) }", kSameFrom, "1:48-1:67",
     "#[from] io :: Error"},
    {"#[error(\"e\")] enum E { A(#[from] X), B(#[from] Y), C(#[from] X) }", kSameFrom, "1:54-1:63", "#[from] X"},
    // an Option from field converts from its argument
    {"#[error(\"e\")] enum E { A(#[from] Option<io::Error>), B(#[from] io::Error) }", kSameFrom, "1:56-1:73",
     "#[from] io::Error"},
    // duplicates are looked for only once every variant has passed
    {"enum E { #[error(\"a\")] A(#[from] X), #[error(\"b\")] B(#[from] X), C }", kMissingDisplay, "1:66-1:67", "C"},
    // the first failing variant stops validation
    {"enum E { #[error(\"a\")] A(#[from] X, u8), #[source] B }", kFromFields, "1:26-1:33", "#[from]"},
    {"enum E { #[error(\"a\")] A(#[source] X, #[source] Y), #[error(transparent)] B(X, Y) }", kDupSource, "1:39-1:48",
     "#[source]"},
};

// A field that is the source by its name `source` and plainly holds text, a path or a value: the
// derive's own error at the name, saying why and how to keep the name. Other types are left to
// the compiler, and so is a `source` that some other field's mark makes no cause.
constexpr const char* kSourceByName =
    "a field named `source` is the error's source, and its type is no error; write the name as `r#source` to keep "
    "it without making the field the cause, or mark the cause #[source]";
const Case kSourceByNameCases[] = {
    {"#[error(\"x\")] struct S { source: String }", kSourceByName, "1:26-1:32", "source"},
    {"#[error(\"x\")] struct S<'a> { line: u32, source: &'a str }", kSourceByName, "1:41-1:47", "source"},
    {"#[error(\"x\")] struct S { source: std::path::PathBuf }", kSourceByName, "1:26-1:32", "source"},
    {"#[error(\"x\")] struct S { source: Option<::std::string::String> }", kSourceByName, "1:26-1:32", "source"},
    {"#[error(\"x\")] struct S { source: &'static mut Path }", kSourceByName, "1:26-1:32", "source"},
    {"enum E { #[error(\"a\")] A { code: u16, source: u64 } }", kSourceByName, "1:39-1:45", "source"},
    {"#[error(\"x\")] struct S { source: Origin }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { source: Vec<String> }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { source: my::String }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { r#source: String }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { source: String, #[source] cause: io::Error }", nullptr, nullptr, nullptr},
};

const Case kPassingCases[] = {
    {"struct S;", nullptr, nullptr, nullptr},
    {"struct S { code: u16, #[from(other)] a: A }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { #[source] a: A, #[backtrace] b: Backtrace, code: u16 }", nullptr, nullptr, nullptr},
    {"#[error(transparent)] struct S(#[from] io::Error);", nullptr, nullptr, nullptr},
    {"#[error(transparent)] struct S { inner: Box<dyn Error + Send> }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { #[from] #[source] a: A }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S(#[from] #[source] A);", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { #[from] source: io::Error, trace: Backtrace }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { #[from] source: io::Error, #[backtrace] trace: Option<Backtrace> }", nullptr, nullptr,
     nullptr},
    {"#[error(\"x\")] struct S(#[from] io::Error, Backtrace);", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { #[from] #[backtrace] source: io::Error }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S { #[from] bt: Backtrace }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S<'a> { #[source] inner: &'static str, name: &'a str }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S<'a> { #[source] inner: &io::Error }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S<'a> { #[source] inner: Box<dyn Error + 'a> }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S<'a> { #[source] inner: (Cow<'a, str>,) }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S<'a> { #[source] inner: Cow<'static, str> }", nullptr, nullptr, nullptr},
    {"#[error(\"x\")] struct S<'a> { source: Cow<'a, str> }", nullptr, nullptr, nullptr},
    {"enum E {}", nullptr, nullptr, nullptr},
    {"#[error(\"e\")] enum E {}", nullptr, nullptr, nullptr},
    // a variant's own transparent stands; the enum's message is the default of the others
    {"#[error(\"e\")]\nenum E {\n    #[error(transparent)]\n    Io(io::Error),\n    Other,\n}", nullptr, nullptr,
     nullptr},
    {"enum E { A, B(u8) }", nullptr, nullptr, nullptr},
    {"#[error(\"e\")] enum E { A, B(u8) }", nullptr, nullptr, nullptr},
    {"#[error(transparent)] enum E { A(X), B(Y) }", nullptr, nullptr, nullptr},
    {"enum E { #[error(transparent)] A(X), B }", nullptr, nullptr, nullptr},
    {"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", nullptr, nullptr, nullptr},
    {"#[error(\"e\")] enum E { A(#[from] io::Error), B(#[from] std::io::Error) }", nullptr, nullptr, nullptr},
    {"#[error(\"e\")] enum E { A(#[from] X), B(#[source] X), C(#[from] Y) }", nullptr, nullptr, nullptr},
    {"#[error(\"e\")] enum E { A { #[from] source: X, trace: Backtrace }, B(#[from] Y) }", nullptr, nullptr, nullptr},
};

TEST(Validate, NonFieldAttributes) { check(kNonFieldAttrCases); }
TEST(Validate, Transparent) { check(kTransparentCases); }
TEST(Validate, FieldAttributes) { check(kFieldAttrCases); }
TEST(Validate, FromFieldCount) { check(kFromCountCases); }
TEST(Validate, SourceLifetime) { check(kLifetimeCases); }
TEST(Validate, DisplayOnField) { check(kFieldDisplayCases); }
TEST(Validate, Enum) { check(kEnumCases); }
TEST(Validate, Passing) { check(kPassingCases); }
TEST(Validate, SourceByName) { check(kSourceByNameCases); }

// The set of From source types must stay exact past its growth; a large enum also shows that the
// check takes no quadratic path.
TEST(Validate, SameFromTypeInLargeEnum) {
  constexpr int n = 20000;
  std::string source = "#[error(\"e\")]\nenum E {\n";
  for (int i = 0; i < n; ++i) source += "    V" + std::to_string(i) + "(#[from] T" + std::to_string(i) + "),\n";
  std::string passing = source + "}\n";
  EXPECT_TRUE(run(passing).ok);

  source += "    Again(#[from] T12345),\n}\n";
  Outcome outcome = run(source);
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, kSameFrom);
  int line = n + 3;
  EXPECT_EQ(outcome.range, std::to_string(line) + ":11-" + std::to_string(line) + ":25");
  EXPECT_EQ(outcome.covers, "#[from] T12345");
}

TEST(Validate, ContainsNonStaticLifetime) {
  struct TypeCase {
    const char* type;
    bool expected;
  };
  const TypeCase cases[] = {
      {"Cow<'a, str>", true},
      {"Box<Wrapped<'a>>", true},
      {"&'a io::Error", true},
      {"&'a mut T", true},
      {"Option<&'a str>", true},
      {"Vec<Box<Cow<'a, str>>>", true},
      {"std::borrow::Cow<'a, str>", true},
      {"Ref<'_>", true},
      {"Two<'static, 'b>", true},
      {"&'static str", false},
      {"&io::Error", false},
      {"&'static Wrapped<'a>", false},  // the referenced type is not looked into
      {"Box<dyn Error + 'a>", false},
      {"(Cow<'a, str>,)", false},
      {"[&'a str; 2]", false},
      {"Cow<'static, str>", false},
      {"Outer<'a>::Inner", false},  // only the last segment counts
      {"Map<K = &'a str>", false},  // bindings are skipped
      {"fn(&'a str)", false},
      {"io::Error", false},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    Fixture fixture = lex_fixture(c.type);
    syn::Cursor cursor = syn::Cursor::over(fixture.tokens);
    Result<syn::Type> ty = syn::parse_type(cursor);
    ASSERT_TRUE(ty.ok());
    ASSERT_TRUE(cursor.eof());
    EXPECT_EQ(contains_non_static_lifetime(*ty), c.expected);
  }
}

TEST(Validate, SameMember) {
  auto named = [](const char* name, bool raw) {
    Field f;
    f.member.named = true;
    f.member.ident.kind = tok::Kind::Ident;
    f.member.ident.set_raw(raw);
    f.member.ident.text = name;
    f.member.ident.span = raw ? 7 : 3;
    return f;
  };
  auto unnamed = [](std::uint32_t index, tok::Span span) {
    Field f;
    f.member.index = index;
    f.member.span = span;
    return f;
  };
  EXPECT_TRUE(same_member(named("code", false), named("code", false)));
  EXPECT_TRUE(same_member(named("code", true), named("code", false)));  // r#code is code
  EXPECT_FALSE(same_member(named("code", false), named("kind", false)));
  EXPECT_TRUE(same_member(unnamed(1, 4), unnamed(1, 9)));  // spans take no part
  EXPECT_FALSE(same_member(unnamed(0, 4), unnamed(1, 4)));
  EXPECT_FALSE(same_member(named("_0", false), unnamed(0, 4)));
}

}  // namespace
