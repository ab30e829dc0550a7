// The attribute reader and the argument shorthand: what each helper attribute records, every
// malformed or duplicate form with its exact message and position, and the token rewrite of
// `.field` / `.0` / `.0.1` in message arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/attrs.hpp"
#include "support/expand_fixture.hpp"
#include "support/model_fixture.hpp"
#include "syntax/cursor.hpp"

namespace fm = faultmark;
namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

namespace {

// One attribute list read into a fresh record, or the first error.
fm::Result<fm::Attrs> read_attrs(const fm::Vec<syn::Attribute>& attributes) {
  fm::Attrs attrs;
  fm::Status status = fm::attr::read(attrs, attributes);
  if (!status) return status.error();
  return attrs;
}

// The struct's own attributes read; the fixture is kept alive by the caller.
fm::Result<fm::Attrs> read_struct_attrs(const ParsedFixture& p) { return read_attrs(p.input.attrs); }

// ---------------------------------------------------------------------------------------------
// Failures: every row of the reader's failure table, one attribute list per case.

struct FailureCase {
  const char* source;
  const char* expected;  // "message @ range"
};

class AttributeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AttributeFailure, MessageAndPosition) {
  const FailureCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  fm::Result<fm::Attrs> attrs = read_struct_attrs(p);
  ASSERT_FALSE(attrs.ok()) << c.source;
  EXPECT_EQ(p.error(attrs.error()), c.expected) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeFailure,
    ::testing::Values(
        // Duplicates sit on the whole second attribute, `#` to `]`.
        FailureCase{"#[source] #[source] struct S;", "duplicate #[source] attribute @ 1:11-1:20"},
        FailureCase{"#[backtrace] #[backtrace] struct S;", "duplicate #[backtrace] attribute @ 1:14-1:26"},
        FailureCase{"#[from] #[from] struct S;", "duplicate #[from] attribute @ 1:9-1:16"},
        FailureCase{"#[error(transparent)] #[error(transparent)] struct S;",
                    "duplicate #[error(transparent)] attribute @ 1:23-1:44"},
        FailureCase{"#[error(\"a\")] #[error(\"b\")] struct S;",
                    "only one #[error(...)] attribute is allowed @ 1:15-1:28"},
        FailureCase{"#[error(\"a\", x)] #[error(\"b\", y)] struct S;",
                    "only one #[error(...)] attribute is allowed @ 1:18-1:34"},
        // A foreign attribute between two does not hide the duplicate.
        FailureCase{"#[source] #[doc = \"x\"] #[source] struct S;", "duplicate #[source] attribute @ 1:24-1:33"},
        // Arguments to #[source] / #[backtrace]: the opening delimiter, or the `=`.
        FailureCase{"#[source(x)] struct S;", "unexpected token in attribute @ 1:9-1:10"},
        FailureCase{"#[source[x]] struct S;", "unexpected token in attribute @ 1:9-1:10"},
        FailureCase{"#[source{x}] struct S;", "unexpected token in attribute @ 1:9-1:10"},
        FailureCase{"#[source()] struct S;", "unexpected token in attribute @ 1:9-1:10"},
        FailureCase{"#[backtrace(x)] struct S;", "unexpected token in attribute @ 1:12-1:13"},
        FailureCase{"#[source = x] struct S;", "unexpected token in attribute @ 1:10-1:11"},
        FailureCase{"#[backtrace = \"x\"] struct S;", "unexpected token in attribute @ 1:13-1:14"},
        // The shape of #[error].
        FailureCase{"#[error] struct S;", "expected attribute arguments in parentheses: #[error(...)] @ 1:3-1:8"},
        FailureCase{"#[error = \"x\"] struct S;", "expected parentheses: #[error(...)] @ 1:9-1:10"},
        FailureCase{"#[error(x)] struct S;", "expected string literal or `transparent` @ 1:9-1:10"},
        FailureCase{"#[error(b\"bytes\")] struct S;", "expected string literal or `transparent` @ 1:9-1:17"},
        FailureCase{"#[error(1)] struct S;", "expected string literal or `transparent` @ 1:9-1:10"},
        FailureCase{"#[error('c')] struct S;", "expected string literal or `transparent` @ 1:9-1:12"},
        FailureCase{"#[error(r#transparent)] struct S;", "expected string literal or `transparent` @ 1:9-1:22"},
        FailureCase{"#[error(, \"x\")] struct S;", "expected string literal or `transparent` @ 1:9-1:10"},
        // A suffix is never dropped: the whole literal is reported, raw strings too.
        FailureCase{"#[error(\"message\"suffix)] struct S;", "expected unsuffixed string literal @ 1:9-1:24"},
        FailureCase{"#[error(r\"{0}\"_x, 1)] struct S;", "expected unsuffixed string literal @ 1:9-1:17"},
        // A group is reported at its opening delimiter only.
        FailureCase{"#[error((\"x\"))] struct S;", "expected string literal or `transparent` @ 1:9-1:10"},
        FailureCase{"#[error()] struct S;",
                    "unexpected end of input, expected string literal or `transparent` @ 1:9-1:10"},
        FailureCase{"#[error[]] struct S;",
                    "unexpected end of input, expected string literal or `transparent` @ 1:9-1:10"},
        FailureCase{"#[error(  )] struct S;",
                    "unexpected end of input, expected string literal or `transparent` @ 1:11-1:12"},
        // Leftovers after `transparent`: the first one; a leftover group is one token.
        FailureCase{"#[error(transparent, x)] struct S;", "unexpected token @ 1:20-1:21"},
        FailureCase{"#[error(transparent x)] struct S;", "unexpected token @ 1:21-1:22"},
        FailureCase{"#[error(transparent (x))] struct S;", "unexpected token @ 1:21-1:24"},
        FailureCase{"#[error(transparent,)] struct S;", "unexpected token @ 1:20-1:21"},
        // Bad display arguments: the integer literal after the `.`.
        FailureCase{"#[error(\"a\", .0u8)] struct S;", "expected unsuffixed integer @ 1:15-1:18"},
        FailureCase{"#[error(\"a\", .4294967296)] struct S;", "number too large to fit in target type @ 1:15-1:25"},
        FailureCase{"#[error(\"a\", f(.1usize))] struct S;", "expected unsuffixed integer @ 1:17-1:23"},
        // An error inside the second message's arguments outranks the duplicate.
        FailureCase{"#[error(\"a\")] #[error(\"b\", .0u8)] struct S;", "expected unsuffixed integer @ 1:29-1:32"},
        // The first error ends the reading: the second duplicate is never reached.
        FailureCase{"#[from] #[from] #[source] #[source] struct S;", "duplicate #[from] attribute @ 1:9-1:16"}));

// The function form, `fmt = path`: its shape, and the duplicates it makes with a message.
INSTANTIATE_TEST_SUITE_P(
    Function, AttributeFailure,
    ::testing::Values(
        FailureCase{"#[error(fmt)] struct S;", "unexpected end of input, expected `=` @ 1:12-1:13"},
        FailureCase{"#[error(fmt render)] struct S;", "expected `=` @ 1:13-1:19"},
        FailureCase{"#[error(fmt = )] struct S;", "unexpected end of input, expected identifier @ 1:15-1:16"},
        FailureCase{"#[error(fmt = \"x\")] struct S;", "expected identifier @ 1:15-1:18"},
        FailureCase{"#[error(fmt = render::<)] struct S;", "unexpected end of input, expected type @ 1:24-1:25"},
        // Fields are passed by the derive: nothing follows the path but one trailing comma.
        FailureCase{"#[error(fmt = render, x)] struct S;", "unexpected token @ 1:21-1:22"},
        FailureCase{"#[error(fmt = render(x))] struct S;", "unexpected token @ 1:21-1:24"},
        FailureCase{"#[error(fmt = render \"x\")] struct S;", "unexpected token @ 1:22-1:25"},
        // One message per item, whichever form: the second attribute, `#` to `]`.
        FailureCase{"#[error(\"a\")] #[error(fmt = render)] struct S;",
                    "only one #[error(...)] attribute is allowed @ 1:15-1:37"},
        FailureCase{"#[error(fmt = render)] #[error(\"a\")] struct S;",
                    "only one #[error(...)] attribute is allowed @ 1:24-1:37"},
        FailureCase{"#[error(fmt = a)] #[error(fmt = b)] struct S;",
                    "only one #[error(...)] attribute is allowed @ 1:19-1:36"},
        // An error inside the second attribute outranks the duplicate.
        FailureCase{"#[error(\"a\")] #[error(fmt = 1)] struct S;", "expected identifier @ 1:29-1:30"}));

// ---------------------------------------------------------------------------------------------
// What is recorded.

TEST(AttrGet, RecordsEachHelperAttribute) {
  ParsedFixture p = parse_fixture("#[source] #[backtrace] #[from] #[error(\"m\")] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  EXPECT_EQ(attrs->source, &p.input.attrs[0]);
  EXPECT_EQ(attrs->backtrace, &p.input.attrs[1]);
  EXPECT_EQ(attrs->from, &p.input.attrs[2]);
  ASSERT_TRUE(attrs->display.has_value());
  EXPECT_EQ(attrs->display->original, &p.input.attrs[3]);
  EXPECT_FALSE(attrs->transparent.has_value());
}

TEST(AttrGet, OnlyPlainSingleIdentifierPathsMatch) {
  ParsedFixture p =
      parse_fixture("#[x::error(1)] #[error::x] #[::source(y)] #[r#source = 1] #[sources] #[doc = \"d\"] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  EXPECT_FALSE(attrs->display.has_value());
  EXPECT_EQ(attrs->source, nullptr);
}

TEST(AttrGet, FromWithArgumentsBelongsToAnotherTool) {
  ParsedFixture p = parse_fixture("struct S { #[from(x)] #[from = 1] a: A, #[from(x)] #[from] b: B }");
  auto a = read_attrs(p.input.fields.fields[0].attrs);
  ASSERT_TRUE(a.ok()) << p.error(a.error());
  EXPECT_EQ(a->from, nullptr);
  auto b = read_attrs(p.input.fields.fields[1].attrs);
  ASSERT_TRUE(b.ok()) << p.error(b.error());
  EXPECT_EQ(b->from, &p.input.fields.fields[1].attrs[1]);
}

TEST(AttrGet, DisplayAndTransparentAreBothRecorded) {
  ParsedFixture p = parse_fixture("#[error(\"x\")] #[error(transparent)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  ASSERT_TRUE(attrs->display.has_value());
  ASSERT_TRUE(attrs->transparent.has_value());
  EXPECT_EQ(attrs->transparent->original, &p.input.attrs[1]);
  EXPECT_EQ(p.range(attrs->transparent->span), "1:23-1:34");
  // The display's format string decides the span the attributes lend to tuple members.
  ASSERT_TRUE(attrs->span().has_value());
  EXPECT_EQ(p.range(*attrs->span()), "1:9-1:12");
}

TEST(AttrGet, SpanFallsBackToTransparentThenNone) {
  ParsedFixture p = parse_fixture("#[error(transparent)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok());
  ASSERT_TRUE(attrs->span().has_value());
  EXPECT_EQ(p.range(*attrs->span()), "1:9-1:20");

  ParsedFixture q = parse_fixture("#[source] struct S;");
  auto none = read_struct_attrs(q);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->span().has_value());
}

// The display form: fmt, args and the token form.
struct DisplayCase {
  const char* source;
  const char* fmt_value;
  const char* args;  // as Rust text
  bool machinery;
  const char* tokens;  // the token form, as Rust text
};

class DisplayForm : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayForm, Reads) {
  const DisplayCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  ASSERT_TRUE(attrs->display.has_value());
  const fm::Display& d = *attrs->display;
  EXPECT_EQ(d.fmt_value, c.fmt_value);
  EXPECT_EQ(text(d.args), rust_text(c.args));
  EXPECT_EQ(d.requires_fmt_machinery, c.machinery);
  EXPECT_FALSE(d.has_bonus_display);
  EXPECT_TRUE(d.implied_bounds.empty());
  EXPECT_EQ(emitted_text(d), rust_text(c.tokens));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayForm,
    ::testing::Values(
        DisplayCase{"#[error(\"msg\")] struct S;", "msg", "", false, "__formatter.write_str(\"msg\")"},
        DisplayCase{"#[error(\"msg\",)] struct S;", "msg", "", false, "__formatter.write_str(\"msg\")"},
        DisplayCase{"#[error[\"msg\"]] struct S;", "msg", "", false, "__formatter.write_str(\"msg\")"},
        DisplayCase{"#[error{\"msg\"}] struct S;", "msg", "", false, "__formatter.write_str(\"msg\")"},
        DisplayCase{"#[error(\"msg\", x)] struct S;", "msg", ", x", true, "::core::write!(__formatter, \"msg\", x)"},
        DisplayCase{"#[error(\"msg\", x,)] struct S;", "msg", ", x,", true, "::core::write!(__formatter, \"msg\", x,)"},
        // Two commas are not the one trailing comma.
        DisplayCase{"#[error(\"msg\",,)] struct S;", "msg", ",,", true, "::core::write!(__formatter, \"msg\",,)"},
        // A first argument without a comma is kept as written.
        DisplayCase{"#[error(\"x\" .0)] struct S;", "x", ".0", true, "::core::write!(__formatter, \"x\" .0)"},
        DisplayCase{"#[error(\"a\\tb\\u{41}\")] struct S;", "a\tbA", "", false,
                    "__formatter.write_str(\"a\\tb\\u{41}\")"},
        DisplayCase{"#[error(r#\"raw \"q\"\"#)] struct S;", "raw \"q\"", "", false,
                    "__formatter.write_str(r#\"raw \"q\"\"#)"}));

// The function form: the path as written, nothing of the format-string form, and no bounds
// (the function states what it needs). Read alone, with no fields, the call passes only the
// formatter.
struct FunctionCase {
  const char* source;
  const char* function;  // as Rust text
};

class FunctionForm : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionForm, Reads) {
  const FunctionCase& c = GetParam();
  ParsedFixture p = parse_fixture(c.source);
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  ASSERT_TRUE(attrs->display.has_value());
  const fm::Display& d = *attrs->display;
  ASSERT_TRUE(d.is_function());
  EXPECT_EQ(d.original, &p.input.attrs[0]);
  EXPECT_EQ(text(d.function), rust_text(c.function));
  EXPECT_TRUE(d.args.empty());
  EXPECT_FALSE(d.requires_fmt_machinery);
  EXPECT_FALSE(d.has_bonus_display);
  EXPECT_TRUE(d.implied_bounds.empty());
  EXPECT_EQ(emitted_text(d), rust_text(std::string(c.function) + "(__formatter)"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FunctionForm,
    ::testing::Values(FunctionCase{"#[error(fmt = render)] struct S;", "render"},
                      FunctionCase{"#[error(fmt = render,)] struct S;", "render"},
                      FunctionCase{"#[error[fmt = render]] struct S;", "render"},
                      FunctionCase{"#[error(fmt = crate::report::render)] struct S;", "crate::report::render"},
                      FunctionCase{"#[error(fmt = ::report::render)] struct S;", "::report::render"},
                      FunctionCase{"#[error(fmt = render::<T, 4>)] struct S;", "render::<T, 4>"},
                      FunctionCase{"#[error(fmt = Report::<T>::render)] struct S;", "Report::<T>::render"},
                      FunctionCase{"#[error(fmt = <T as Render>::render)] struct S;", "<T as Render>::render"}));

// The call is shown at the function's path, where the compiler reports a call that the
// function's signature refuses; the path keeps its own spans, the formatter its resolution.
TEST(DisplayTokens, FunctionCallIsShownAtThePath) {
  ParsedFixture p = parse_fixture("#[error(fmt = report::render)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  ASSERT_TRUE(attrs->span().has_value());
  EXPECT_EQ(p.range(*attrs->span()), "1:15-1:21");
  tok::TokenStream out;
  attrs->display->to_tokens(out);
  EXPECT_EQ(span_runs(out.range(), p.fixture),
            "[report]@1:15-1:21 [:]@1:21-1:22 [:]@1:22-1:23 [render]@1:23-1:29 [(]@1:15-1:21 "
            "[__formatter]@1:15-1:21/mixed_site [)]@1:15-1:21");
}

TEST(DisplayTokens, TemplateTokensCarryTheCallSiteAndPiecesKeepTheirs) {
  ParsedFixture p = parse_fixture("#[error(\"m {}\", .x)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const fm::Display& d = *attrs->display;
  tok::TokenStream out;
  d.to_tokens(out);
  ASSERT_EQ(text(out), rust_text("{ let x = x; ::core::write!(__formatter, \"m {}\", x) }"));
  // `{`, `let x = x;`, then the call: `::core::write!(__formatter,` is 10 tokens, then the
  // literal, then `, x`, then `)`; then `}`.
  ASSERT_EQ(out.size(), 21u);
  constexpr std::size_t call = 6;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const tok::Token& t = out.tokens[i];
    std::string where = p.range(t.kind == tok::Kind::Open ? t.span_open : t.span);
    if (i == 2 || i == call + 12) {
      // `x` is the user's token, shown and resolved where written; the block binds it.
      EXPECT_EQ(where, "1:18-1:19") << i;
    } else if (i == 4) {
      // The field's binding: shown where written, resolved at the call site.
      EXPECT_EQ(where, "1:18-1:19/call_site");
    } else if (i == call + 10) {
      EXPECT_EQ(where, "1:9-1:15");
    } else if (i == call + 11) {
      EXPECT_EQ(where, "1:15-1:16");
    } else if (i == call + 8) {
      // The formatter is a generated local, out of reach of the user's names.
      EXPECT_EQ(where, "mixed_site");
    } else {
      EXPECT_EQ(where, "call_site") << i;
    }
  }

  ParsedFixture q = parse_fixture("#[error(\"plain\")] struct S;");
  auto plain = read_struct_attrs(q);
  ASSERT_TRUE(plain.ok());
  tok::TokenStream written;
  plain->display->to_tokens(written);
  ASSERT_EQ(written.size(), 6u);  // __formatter . write_str ( "plain" )
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(q.range(written.tokens[i].span), i == 4 ? "1:9-1:16" : i == 0 ? "mixed_site" : "call_site") << i;
  }
}

TEST(Trait, NamesAndTokens) {
  const std::vector<std::string> names = {"Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
                                          "Pointer", "Binary",  "LowerExp", "UpperExp"};
  for (int i = 0; i < fm::trait_count; ++i) {
    auto t = static_cast<fm::Trait>(i);
    EXPECT_EQ(fm::trait_name(t), names[static_cast<std::size_t>(i)]);
    tok::TokenStream out;
    fm::trait_to_tokens(t, out);
    EXPECT_EQ(text(out), rust_text("::core::fmt::" + names[static_cast<std::size_t>(i)]));
    for (const tok::Token& token : out.tokens) EXPECT_EQ(token.span, tok::call_site);
  }
  EXPECT_LT(fm::Trait::Debug, fm::Trait::Display);
  EXPECT_LT(fm::Trait::Binary, fm::Trait::UpperExp);
}

TEST(ImpliedBounds, WalksByFieldThenTrait) {
  fm::ImpliedBounds bounds;
  EXPECT_TRUE(bounds.empty());
  bounds.insert(1, fm::Trait::Debug);
  bounds.insert(0, fm::Trait::Display);
  bounds.insert(0, fm::Trait::Debug);
  bounds.insert(0, fm::Trait::Display);
  EXPECT_FALSE(bounds.empty());
  EXPECT_TRUE(bounds.contains(0, fm::Trait::Debug));
  EXPECT_FALSE(bounds.contains(1, fm::Trait::Display));
  EXPECT_FALSE(bounds.contains(7, fm::Trait::Debug));
  std::vector<std::pair<std::size_t, fm::Trait>> walked;
  bounds.for_each([&](std::size_t f, fm::Trait t) { walked.emplace_back(f, t); });
  std::vector<std::pair<std::size_t, fm::Trait>> expected = {
      {0, fm::Trait::Debug}, {0, fm::Trait::Display}, {1, fm::Trait::Debug}};
  EXPECT_EQ(walked, expected);
}

TEST(ImpliedBounds, CopiesAreIndependent) {
  ParsedFixture p = parse_fixture("#[error(\"m\", .x)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok());
  fm::Display copy = *attrs->display;
  copy.implied_bounds.insert(0, fm::Trait::Debug);
  copy.args.push_ident("y", tok::call_site);
  EXPECT_TRUE(attrs->display->implied_bounds.empty());
  EXPECT_EQ(text(attrs->display->args), rust_text(", x"));
}

// ---------------------------------------------------------------------------------------------
// The shorthand rewrite, read through the attribute as a user writes it.

struct RewriteCase {
  const char* args;      // what follows the format string
  const char* expected;  // the rewritten arguments, as Rust text
};

class Shorthand : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Shorthand, Rewrites) {
  const RewriteCase& c = GetParam();
  std::string source = std::string("#[error(\"m\"") + c.args + ")] struct S;";
  ParsedFixture p = parse_fixture(source);
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << source << ": " << p.error(attrs.error());
  ASSERT_TRUE(attrs->display.has_value());
  EXPECT_EQ(text(attrs->display->args), rust_text(c.expected)) << source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Shorthand,
    ::testing::Values(
        RewriteCase{", .0", ", _0"}, RewriteCase{", .var", ", var"}, RewriteCase{", .r#type", ", r#type"},
        RewriteCase{", .0.1", ", _0 . 1"}, RewriteCase{", .0.1.2", ", _0 . 1 . 2"},
        RewriteCase{", .0.len()", ", _0.len()"}, RewriteCase{", .var.len()", ", var.len()"},
        RewriteCase{", .12", ", _12"},
        // After an operand a `.` is a field access, not shorthand.
        RewriteCase{", x.0", ", x.0"}, RewriteCase{", self.var", ", self.var"}, RewriteCase{", f().0", ", f().0"},
        RewriteCase{", a.b", ", a.b"}, RewriteCase{", (a).0", ", (a).0"}, RewriteCase{", a[0].x", ", a[0].x"},
        // Every place where an operand begins.
        RewriteCase{", (.0, .1)", ", (_0, _1)"}, RewriteCase{", [.0]", ", [_0]"}, RewriteCase{", {.x}", ", {x}"},
        RewriteCase{", a + .0", ", a + _0"}, RewriteCase{", a == .x", ", a == x"}, RewriteCase{", a && .x", ", a && x"},
        RewriteCase{", a -> .x", ", a -> x"}, RewriteCase{", a <= .x", ", a <= x"}, RewriteCase{", & .0", ", & _0"},
        RewriteCase{", ! .x", ", ! x"}, RewriteCase{", - .0", ", - _0"}, RewriteCase{", * .x", ", * x"},
        RewriteCase{", a | .x", ", a | x"}, RewriteCase{", a ^ .x", ", a ^ x"},
        RewriteCase{", a / .x % .y", ", a / x % y"}, RewriteCase{", a < .x > .y", ", a < x > y"},
        RewriteCase{", {a; .x}", ", {a; x}"}, RewriteCase{", x = .y", ", x = y"},
        RewriteCase{", return .x", ", return x"}, RewriteCase{", break .x", ", break x"},
        RewriteCase{", continue .x", ", continue x"}, RewriteCase{", if .x {}", ", if x {}"},
        RewriteCase{", match .x {}", ", match x {}"}, RewriteCase{", while .x {}", ", while x {}"},
        RewriteCase{", for a in .x {}", ", for a in x {}"}, RewriteCase{", &mut .x", ", &mut x"},
        // A field's value in a struct literal, and a match arm's.
        RewriteCase{", Pair { a: .0, b: .1 }", ", Pair { a: _0, b: _1 }"}, RewriteCase{", a: .x", ", a: x"},
        RewriteCase{", match .0 { _ => .1 }", ", match _0 { _ => _1 }"},
        // Paths and ranges keep their dots and colons.
        RewriteCase{", x::y", ", x::y"}, RewriteCase{", 0..1", ", 0..1"}, RewriteCase{", ..2", ", ..2"},
        RewriteCase{", S { a: ..b }", ", S { a: ..b }"}, RewriteCase{", a..b", ", a..b"},
        RewriteCase{", <T as U>::V.x", ", <T as U>::V.x"},
        // Not an operand start: other keywords, raw keywords, identifiers, literals, `?`.
        RewriteCase{", let .x", ", let .x"}, RewriteCase{", r#if .x", ", r#if .x"}, RewriteCase{", a .x", ", a .x"},
        RewriteCase{", 1 .x", ", 1 .x"}, RewriteCase{", a? .x", ", a? .x"},
        // Keywords are not field names, but for those that are identifiers in 2015 (where a
        // field can be named so), which name the field's binding as a raw identifier.
        RewriteCase{", .match", ", .match"}, RewriteCase{", ._", ", ._"}, RewriteCase{", .self", ", .self"},
        RewriteCase{", .await", ", r#await"}, RewriteCase{", .try + .dyn", ", r#try + r#dyn"},
        // Floats that are not two tuple indices are left alone.
        RewriteCase{", .1e5", ", .1e5"}, RewriteCase{", .0.1f32", ", .0.1f32"}, RewriteCase{", .0.1e3", ", .0.1e3"},
        RewriteCase{", .0.4294967296", ", .0.4294967296"}, RewriteCase{", .\"s\"", ", .\"s\""},
        // A `.` whose rewrite is refused stays a `.`, and the token after it decides what follows.
        RewriteCase{", ..x", ", ..x"}, RewriteCase{", . .x", ", . .x"},
        // No comma first: the top level does not start at an operand.
        RewriteCase{" .0", " .0"}, RewriteCase{" (.0)", " (_0)"},
        // The largest tuple index.
        RewriteCase{", .4294967295", ", _4294967295"}));

TEST(ShorthandTokens, TheThreeTokensOfASplitFloatCarryItsSpan) {
  ParsedFixture p = parse_fixture("#[error(\"m\", .0.1)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const tok::TokenStream& args = attrs->display->args;
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(p.range(args.tokens[0].span), "1:12-1:13");  // the comma, as written
  // The local too is shown and resolved where the user wrote the shorthand.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(p.range(args.tokens[i].span), "1:15-1:18") << i;
  EXPECT_TRUE(args.tokens[1].is_ident("_0"));
  EXPECT_TRUE(args.tokens[2].is_punct('.'));
  EXPECT_EQ(args.tokens[2].spacing(), tok::Spacing::Alone);
  EXPECT_TRUE(args.tokens[3].is_literal());
  EXPECT_EQ(tok::literal_text(args.tokens[3]), "1");
}

// A unary operator written against the `.` stays as written, spacing included.
TEST(ShorthandTokens, OperatorsBeforeTheShorthandKeepTheirSpacing) {
  ParsedFixture p = parse_fixture("#[error(\"m\", &.0, -.x)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const tok::TokenStream& args = attrs->display->args;
  ASSERT_EQ(args.size(), 6u);
  EXPECT_TRUE(args.tokens[1].is_punct('&'));
  EXPECT_EQ(args.tokens[1].spacing(), tok::Spacing::Joint);
  EXPECT_TRUE(args.tokens[2].is_ident("_0"));
  EXPECT_TRUE(args.tokens[4].is_punct('-'));
  EXPECT_TRUE(args.tokens[5].is_ident("x"));
}

TEST(ShorthandTokens, IndexAndNameSpans) {
  ParsedFixture p = parse_fixture("#[error(\"m\", .7, .name)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const tok::TokenStream& args = attrs->display->args;
  ASSERT_EQ(text(args), rust_text(", _7, name"));
  // `_7` is shown at the literal, `name` at itself; both resolve there too, as the user's own
  // tokens (the display's block binds them to the fields).
  EXPECT_EQ(p.range(args.tokens[1].span), "1:15-1:16");
  EXPECT_EQ(p.range(args.tokens[3].span), "1:19-1:23");
}

// Each rewrite is recorded, in order, with the local it became and the span of its `.`; nested
// ones and the two-index float too, and a `.` that is a field access not at all.
TEST(ShorthandTokens, EachRewriteIsRecorded) {
  ParsedFixture p = parse_fixture("#[error(\"m\", .7, f(.name, x.y), .0.1, .r#z)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const fm::Vec<fm::Shorthand>& shorthands = attrs->display->shorthands;
  ASSERT_EQ(shorthands.size(), 4u);
  const char* const locals[] = {"_7", "name", "_0", "z"};
  const char* const dots[] = {"1:14-1:15", "1:20-1:21", "1:33-1:34", "1:39-1:40"};
  const char* const at[] = {"1:15-1:16", "1:21-1:25", "1:34-1:37", "1:40-1:43"};
  const bool named[] = {false, true, false, true};
  const std::uint32_t index[] = {7, 0, 0, 0};
  for (std::size_t i = 0; i < shorthands.size(); ++i) {
    const fm::Shorthand& s = shorthands[i];
    EXPECT_EQ(s.local.text, locals[i]) << i;
    EXPECT_EQ(p.range(s.dot), dots[i]) << i;
    EXPECT_EQ(p.range(s.local.span), at[i]) << i;
    EXPECT_EQ(s.named, named[i]) << i;
    EXPECT_EQ(s.index, index[i]) << i;
  }
  EXPECT_TRUE(shorthands[3].local.is_raw());
}

// The block binds every shorthand's local, the user's token, to the field's binding at the call
// site; a later edition's keyword on both sides raw, as the binding of a 2015 field is. Only a
// second binding of a name (which shadows the first, a user's token) allows the shadowing lints.
TEST(DisplayTokens, ShorthandsAreBoundInTheUsersContext) {
  ParsedFixture p = parse_fixture("#[error(\"{} {}\", .0, .try + .0)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  tok::TokenStream out;
  attrs->display->to_tokens(out);
  const char* const allow = "#[allow(clippy::shadow_same, clippy::shadow_unrelated)]";
  EXPECT_EQ(text(out), rust_text(std::string("{ let _0 = _0; let r#try = r#try; ") + allow +
                                 " let _0 = _0; ::core::write!(__formatter, \"{} {}\", _0, r#try + _0) }"));
  std::vector<std::string> lets;
  for (std::size_t i = 0; i + 3 < out.size(); ++i) {
    if (!out.tokens[i].is_ident("let")) continue;
    lets.push_back(p.range(out.tokens[i].span) + " " + p.range(out.tokens[i + 1].span) + " " +
                   p.range(out.tokens[i + 3].span));
  }
  EXPECT_EQ(lets, (std::vector<std::string>{"call_site 1:19-1:20 1:19-1:20/call_site",
                                            "call_site 1:23-1:26 1:23-1:26/call_site",
                                            "call_site 1:30-1:31 1:30-1:31/call_site"}));
}

// A local goes unused only where a macro among the arguments drops it (`stringify!(.x)`): only
// there is `unused_variables` allowed, since the allow breaks a crate that forbids the lint.
TEST(DisplayTokens, OnlyAMacroAmongTheArgumentsAllowsAnUnusedLocal) {
  ParsedFixture p = parse_fixture("#[error(\"{} {}\", .x, stringify!(.x))] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  tok::TokenStream out;
  attrs->display->to_tokens(out);
  const char* const first = "#[allow(unused_variables)]";
  const char* const allow = "#[allow(unused_variables, clippy::shadow_same, clippy::shadow_unrelated)]";
  EXPECT_EQ(text(out), rust_text(std::string("{ ") + first + " let x = x; " + allow +
                                 " let x = x; ::core::write!(__formatter, \"{} {}\", x, stringify!(x)) }"));
}

TEST(ShorthandTokens, RebuiltGroupsKeepTheOriginalSpans) {
  ParsedFixture p = parse_fixture("#[error(\"m\", (.0, [.1]))] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const tok::TokenStream& args = attrs->display->args;
  ASSERT_EQ(text(args), rust_text(", (_0, [_1])"));
  const tok::Token& paren = args.tokens[1];
  ASSERT_TRUE(paren.is_open(tok::Delimiter::Parenthesis));
  EXPECT_EQ(p.range(paren.span), "1:14-1:24");
  EXPECT_EQ(p.range(paren.span_open), "1:14-1:15");
  EXPECT_EQ(p.range(paren.span_close()), "1:23-1:24");
  const tok::Token& bracket = args.tokens[4];
  ASSERT_TRUE(bracket.is_open(tok::Delimiter::Bracket));
  EXPECT_EQ(p.range(bracket.span), "1:19-1:23");
  EXPECT_EQ(p.range(bracket.span_close()), "1:22-1:23");
}

// ---------------------------------------------------------------------------------------------
// parse_token_expr on hand-built streams: invisible groups and nesting depth, which source text
// cannot produce or would make too slow to lex in a unit test.

TEST(ParseTokenExpr, InvisibleGroupsAreNotRewritten) {
  tok::TokenStream in;
  in.push_punct(',', tok::Spacing::Alone, tok::call_site);
  std::size_t g = in.open(tok::Delimiter::None, tok::call_site);
  in.push_punct('.', tok::Spacing::Alone, tok::call_site);
  in.push_integer(0, tok::call_site);
  in.close(g);
  in.push_punct('.', tok::Spacing::Alone, tok::call_site);
  in.push_ident("x", tok::call_site);
  in.push_punct(',', tok::Spacing::Alone, tok::call_site);
  in.push_punct('.', tok::Spacing::Alone, tok::call_site);
  in.push_ident("y", tok::call_site);

  syn::Cursor cursor = syn::Cursor::over(in);
  auto out = fm::parse_token_expr(cursor, false);
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(cursor.eof());
  ASSERT_EQ(out->size(), 9u);
  // The group's `.0` as it was, in parentheses that keep its grouping; after a group, `.x` is a
  // field access; `, .y` is not.
  EXPECT_TRUE(out->tokens[1].is_open(tok::Delimiter::Parenthesis));
  EXPECT_TRUE(out->tokens[2].is_punct('.'));
  EXPECT_EQ(text(*out), ", ( . 0 ) . x , y");
}

TEST(ParseTokenExpr, FragmentsKeepTheirGroupingWhereSomethingCouldBindIntoThem) {
  // `(~ ... ~)` is an invisible group, as a macro hands over `$e:expr`; the compiler flattens
  // the ones a derive emits, so parentheses stand in for it next to operators, and nowhere else.
  struct Case {
    const char* args;
    const char* out;
  };
  const Case cases[] = {
      {", (~ a + b ~)", ", a + b"},
      {", (~ a + b ~) * 2", ", (a + b) * 2"},
      {", 2 * (~ a + b ~)", ", 2 * (a + b)"},
      {", - (~ a + b ~)", ", - (a + b)"},
      {", (~ a + b ~).len()", ", (a + b).len()"},
      {", (~ a + b ~) as u8", ", (a + b) as u8"},
      {", x == (~ a || b ~)", ", x == (a || b)"},
      {", n = (~ a + b ~), m = (~ c + d ~)", ", n = a + b, m = c + d"},
      {", f((~ a + b ~), (~ c ~))", ", f(a + b, c)"},
      {", S { a: (~ a + b ~), b: (~ c + d ~) * 2 }", ", S { a: a + b, b: (c + d) * 2 }"},
      {", .0 as (~ std::primitive::u64 ~)", ", _0 as std::primitive::u64"},
      {", match x { (~ 1..=3 ~) => (~ a + b ~), _ => 2 }", ", match x { 1..=3 => a + b, _ => 2 }"},
      {", if (~ a && b ~) { 1 } else { 2 }", ", if a && b { 1 } else { 2 }"},
      {", (~ x ~) * 2", ", x * 2"},
      {", a.b::<(~ Vec<u8> ~)>()", ", a.b::<Vec<u8> >()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Fixture f = lex_invisible(c.args);
    syn::Cursor cursor = syn::Cursor::over(f.tokens);
    auto out = fm::parse_token_expr(cursor, false);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(text(*out), rust_text(c.out));
  }
}

TEST(ParseTokenExpr, StartsAtAnOperandWhenAsked) {
  tok::TokenStream in;
  in.push_punct('.', tok::Spacing::Alone, tok::call_site);
  in.push_integer(3, tok::call_site);
  syn::Cursor a = syn::Cursor::over(in);
  auto rewritten = fm::parse_token_expr(a, true);
  ASSERT_TRUE(rewritten.ok());
  EXPECT_EQ(text(*rewritten), "_3");
  syn::Cursor b = syn::Cursor::over(in);
  auto kept = fm::parse_token_expr(b, false);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(text(*kept), ". 3");
}

TEST(ParseTokenExpr, DeepNestingCostsNoStack) {
  constexpr std::size_t depth = 100000;
  tok::TokenStream in;
  in.push_punct(',', tok::Spacing::Alone, tok::call_site);
  std::vector<std::size_t> open;
  open.reserve(depth);
  for (std::size_t i = 0; i < depth; ++i) open.push_back(in.open(tok::Delimiter::Parenthesis, tok::call_site));
  in.push_punct('.', tok::Spacing::Alone, tok::call_site);
  in.push_integer(0, tok::call_site);
  for (std::size_t i = depth; i-- > 0;) in.close(open[i]);
  in.push_punct('.', tok::Spacing::Alone, tok::call_site);
  in.push_ident("x", tok::call_site);

  syn::Cursor cursor = syn::Cursor::over(in);
  auto out = fm::parse_token_expr(cursor, false);
  ASSERT_TRUE(out.ok());
  // `.0` became the one token `_0`.
  ASSERT_EQ(out->size(), in.size() - 1);
  EXPECT_TRUE(out->tokens[1].is_open(tok::Delimiter::Parenthesis));
  EXPECT_EQ(out->tokens[1].link, in.tokens[1].link - 1);
  EXPECT_TRUE(out->tokens[depth + 1].is_ident("_0"));
  // After the outermost group, `.x` is a field access and stays.
  EXPECT_TRUE(out->tokens[out->size() - 2].is_punct('.'));
}

TEST(ParseTokenExpr, DeepNestingThroughTheAttribute) {
  constexpr std::size_t depth = 100000;
  std::string source = "#[error(\"m\", ";
  source.append(depth, '(');
  source += ".0";
  source.append(depth, ')');
  source += ")] struct S;";
  ParsedFixture p = parse_fixture(source);
  auto attrs = read_struct_attrs(p);
  ASSERT_TRUE(attrs.ok()) << p.error(attrs.error());
  const tok::TokenStream& args = attrs->display->args;
  ASSERT_EQ(args.size(), 2 * depth + 2);
  EXPECT_TRUE(args.tokens[depth + 1].is_ident("_0"));
}

TEST(ParseTokenExpr, AnErrorInANestedGroupEndsTheCapture) {
  ParsedFixture p = parse_fixture("#[error(\"m\", ((x, .0i32)), .1)] struct S;");
  auto attrs = read_struct_attrs(p);
  ASSERT_FALSE(attrs.ok());
  EXPECT_EQ(p.error(attrs.error()), "expected unsuffixed integer @ 1:20-1:24");
}

}  // namespace
