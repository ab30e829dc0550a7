// Messages that name fields: which arguments the user named, and the rewrite of the format
// string and its arguments, checked as the final format-string value, the argument tokens as
// text, the implied bounds and the flags, plus the spans that the generated tokens carry.
//
// A display record is built directly (the format string lexed as a raw string literal, the
// argument tokens lexed after it, in one fixture so that all spans share one table) with a
// list of members, so these tests do not go through the attribute reader.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fmt/fmt.hpp"
#include "support/fixture.hpp"

namespace {

using namespace faultmark;

// `prefix` followed by `i` in decimal. (Built by appending: GCC 12 at -O3 warns falsely about
// `const char* + std::string`.)
std::string numbered(const char* prefix, std::size_t i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// ---- Named arguments ----

std::string names(const FmtArguments& a) {
  faultmark::Vec<faultmark::Str> sorted = a.named;
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const faultmark::Str& n : sorted) {
    if (!out.empty()) out += ' ';
    out += n;
  }
  return out;
}

struct NamedCase {
  const char* args;
  const char* named;  // sorted, space-separated
  bool unnamed;
};

std::ostream& operator<<(std::ostream& os, const NamedCase& c) { return os << "`" << c.args << "`"; }

class NamedArgs : public testing::TestWithParam<NamedCase> {};

TEST_P(NamedArgs, FindsTheNamesGiven) {
  const NamedCase& p = GetParam();
  Fixture f = lex_fixture(p.args);
  syn::Cursor c = syn::Cursor::over(f.tokens);
  FmtArguments a = explicit_named_args(c);
  EXPECT_EQ(names(a), p.named) << p.args;
  EXPECT_EQ(a.unnamed, p.unnamed) << p.args;
  EXPECT_TRUE(c.eof()) << p.args << " left " << text(c.rest());
}

INSTANTIATE_TEST_SUITE_P(Arguments, NamedArgs,
                         testing::Values(NamedCase{"", "", false}, NamedCase{", x = 1", "x", false},
                                         NamedCase{", x == 1", "", true}, NamedCase{", a, b = 2,", "b", true},
                                         NamedCase{", r#type = 1", "r#type", false},
                                         NamedCase{", self = 1", "self", false},
                                         NamedCase{", x = if c { 1 } else { 2 }, y = 3", "x y", false},
                                         // The precise pass fails on the empty value; the heuristic one finds `x`.
                                         NamedCase{", x = ,", "x", false}, NamedCase{", (y = 1)", "", true},
                                         NamedCase{", x = a == b, y = |z| z + 1, w", "x y", true},
                                         NamedCase{", x = f(a, b = c)", "x", false},
                                         NamedCase{", x = f::<A, B = C>()", "x", false},
                                         NamedCase{", x = 1, x = 2", "x", false},
                                         // `=>` is no `==`: `a` is taken as named, its value `> b` fails the scan, and
                                         // the heuristic pass names `a` again.
                                         NamedCase{", a => b", "a", false},
                                         // Not preceded by a comma: the precise pass refuses, the heuristic misses it.
                                         NamedCase{"x = 1", "", false},
                                         // A value the scanner cannot step over: the heuristic pass, which also takes
                                         // the `, B =` inside the generic arguments.
                                         NamedCase{", x = 1 2, f::<A, B = C>()", "B x", false}));

TEST(NamedArgs, PassesSeparately) {
  {
    Fixture f = lex_fixture(", x = ,");
    syn::Cursor c = syn::Cursor::over(f.tokens);
    FmtArguments a;
    EXPECT_FALSE(try_explicit_named_args(c, a).ok());
  }
  {
    Fixture f = lex_fixture(", a, b = 2,");
    syn::Cursor c = syn::Cursor::over(f.tokens);
    FmtArguments a;
    ASSERT_TRUE(try_explicit_named_args(c, a).ok());
    EXPECT_EQ(names(a), "b");
    EXPECT_TRUE(a.unnamed);
  }
  {
    // The heuristic pass never sets `unnamed`, and never looks inside groups.
    Fixture f = lex_fixture(", a, (y = 1), f::<A, B = C>(), [, z = 1]");
    syn::Cursor c = syn::Cursor::over(f.tokens);
    FmtArguments a = fallback_explicit_named_args(c);
    EXPECT_EQ(names(a), "B");
    EXPECT_FALSE(a.unnamed);
    EXPECT_TRUE(c.eof());
  }
}

// The precise pass lists every argument's value, named ones too (the formatting macro counts
// them), and which one each name gives; a name given twice keeps its first.
TEST(NamedArgs, PrecisePassListsTheValues) {
  Fixture f = lex_fixture(", a + 1, b = f(x, y), c, b = 2,");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  FmtArguments a = explicit_named_args(c);
  ASSERT_TRUE(a.listed);
  std::vector<std::string> values;
  for (tok::Range v : a.values) values.push_back(text(v));
  EXPECT_EQ(values, (std::vector<std::string>{"a + 1", "f ( x , y )", "c", "2"}));
  const tok::Range* b = a.value_of("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(text(*b), "f ( x , y )");
  EXPECT_EQ(a.value_of("c"), nullptr);
  EXPECT_EQ(a.value_of("a"), nullptr);
}

TEST(NamedArgs, HeuristicPassListsNoValues) {
  Fixture f = lex_fixture(", x = 1 2, y = 3");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  FmtArguments a = explicit_named_args(c);
  EXPECT_EQ(names(a), "x y");
  EXPECT_FALSE(a.listed);
  EXPECT_TRUE(a.values.empty());
  EXPECT_EQ(a.value_of("x"), nullptr);
}

// The syntax layer's expression parser is the small kind and says so through the probe; asking
// twice gives the same answer, nothing being kept between asks.
TEST(NamedArgs, ParserIsNotFull) {
  EXPECT_FALSE(is_parser_full());
  EXPECT_FALSE(is_parser_full());
}

TEST(NamedArgs, SetKeepsEachNameOnce) {
  FmtArguments a;
  EXPECT_TRUE(a.insert("x"));
  EXPECT_TRUE(a.insert("r#x"));
  EXPECT_FALSE(a.insert("x"));
  EXPECT_TRUE(a.contains("x"));
  EXPECT_TRUE(a.contains("r#x"));
  EXPECT_FALSE(a.contains("y"));
  EXPECT_EQ(a.named, (faultmark::Vec<faultmark::Str>{"x", "r#x"}));
  // Names pushed directly are still found, and not duplicated afterwards.
  a.named.push_back("y");
  EXPECT_TRUE(a.contains("y"));
  EXPECT_FALSE(a.insert("y"));
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(a.insert(faultmark::Str(numbered("n", i))));
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(a.contains(faultmark::Str(numbered("n", i))));
  EXPECT_FALSE(a.contains("n1000"));
}

// ---- Shorthand expansion ----

struct Message {
  Fixture source;
  Display display;
};

// The display of `#[error(r##"value"## args)]` as the attribute reader leaves it.
Message message(std::string_view value, std::string_view args) {
  std::string source = "r##\"";
  source += value;
  source += "\"## ";
  source += args;
  Message m{lex_fixture(source), {}};
  const faultmark::Vec<tok::Token>& tokens = m.source.tokens.tokens;
  m.display.fmt = tokens.front();
  m.display.fmt_value = std::string(value);
  m.display.args.append(tok::Range{tokens.data() + 1, tokens.data() + tokens.size()});
  m.display.requires_fmt_machinery = !m.display.args.empty();
  return m;
}

tok::Token ident(std::string_view text) {
  tok::Token t;
  t.kind = tok::Kind::Ident;
  const bool raw = text.substr(0, 2) == "r#";
  t.set_raw(raw);
  t.text = tok::keep(raw ? text.substr(2) : text);
  return t;
}

// Named fields; a space-separated list, raw ones written `r#x`.
faultmark::Vec<Field> named_fields(std::string_view list) {
  faultmark::Vec<Field> fields;
  while (!list.empty()) {
    std::size_t end = list.find(' ');
    std::string_view name = list.substr(0, end);
    Field f;
    f.member.named = true;
    f.member.ident = ident(name);
    fields.push_back(std::move(f));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return fields;
}

faultmark::Vec<Field> tuple_fields(std::size_t n) {
  faultmark::Vec<Field> fields(n);
  for (std::size_t i = 0; i < n; ++i) {
    fields[i].member.named = false;
    fields[i].member.index = static_cast<std::uint32_t>(i);
  }
  return fields;
}

std::string bounds(const ImpliedBounds& b) {
  std::string out;
  b.for_each([&](std::size_t field, Trait t) {
    if (!out.empty()) out += ' ';
    out += std::to_string(field);
    out += ':';
    out += trait_name(t);
  });
  return out;
}

struct ExpandCase {
  const char* fmt;
  const char* args;
  const char* fields;  // named fields, space-separated; or "#N" for N tuple fields
  const char* out_fmt;
  const char* out_args;  // as source text; compared in printed form
  const char* out_bounds;
  bool bonus;
  bool machinery;
};

faultmark::Vec<Field> fields_of(std::string_view list) {
  if (!list.empty() && list.front() == '#') return tuple_fields(std::stoul(std::string(list.substr(1))));
  return named_fields(list);
}

std::ostream& operator<<(std::ostream& os, const ExpandCase& c) {
  return os << "`" << c.fmt << "` `" << c.args << "` fields `" << c.fields << "`";
}

class Expand : public testing::TestWithParam<ExpandCase> {};

TEST_P(Expand, RewritesTheMessage) {
  const ExpandCase& p = GetParam();
  Message m = message(p.fmt, p.args);
  expand_shorthand(m.display, fields_of(p.fields));
  const Display& d = m.display;
  EXPECT_EQ(d.fmt_value, p.out_fmt) << p.fmt;
  EXPECT_EQ(d.fmt.origin(), tok::LitOrigin::String) << p.fmt;
  EXPECT_EQ(d.fmt.text, p.out_fmt) << p.fmt;
  EXPECT_EQ(text(d.args), text(lex_fixture(p.out_args).tokens)) << p.fmt;
  EXPECT_EQ(bounds(d.implied_bounds), p.out_bounds) << p.fmt;
  EXPECT_EQ(d.has_bonus_display, p.bonus) << p.fmt;
  EXPECT_EQ(d.requires_fmt_machinery, p.machinery) << p.fmt;
}

INSTANTIATE_TEST_SUITE_P(
    Shorthand, Expand,
    testing::Values(
        ExpandCase{"{name} has {count:?} items", "", "name count", "{name} has {count:?} items",
                   ", name = name, count = count", "0:Display 1:Debug", false, true},
        ExpandCase{"{0}", "", "#1", "{_0}", ", _0 = _0", "0:Display", false, true},
        ExpandCase{"invalid {0}: {1:?}", "", "#2", "invalid {_0}: {_1:?}", ", _0 = _0, _1 = _1", "0:Display 1:Debug",
                   false, true},
        ExpandCase{"{0:x} {0:X}", "", "#1", "{_0:x} {_0:X}", ", _0 = _0", "0:LowerHex 0:UpperHex", false, true},
        // Each placeholder gets the argument its use needs, whatever their order: the Display of
        // a field that is no path and the other traits the value, `{:p}` the pointer the field
        // holds. (PathFieldsShowThroughTheHelper has the Display of paths.)
        ExpandCase{"{x} {x:?}", "", "x", "{x} {x:?}", ", x = x", "0:Debug 0:Display", false, true},
        ExpandCase{"{x:?} {x}", "", "x", "{x:?} {x}", ", x = x", "0:Debug 0:Display", false, true},
        ExpandCase{"{x:?} is {x} ({x:?}, {x})", "", "x", "{x:?} is {x} ({x:?}, {x})", ", x = x", "0:Debug 0:Display",
                   false, true},
        ExpandCase{"{0:p} {0}", "", "#1", "{_0:p} {___0}", ", _0 = *_0, ___0 = _0", "0:Display 0:Pointer", false, true},
        ExpandCase{"{0:x} {0:e} {0:?}", "", "#1", "{_0:x} {_0:e} {_0:?}", ", _0 = _0", "0:Debug 0:LowerHex 0:LowerExp",
                   false, true},
        // Names that print alike never share an argument, and no generated name is a user's.
        ExpandCase{"{r#type} {r_type}", "", "r#type r_type", "{r_type} {__r_type}",
                   ", r_type = r#type, __r_type = r_type", "0:Display 1:Display", false, true},
        ExpandCase{"{r_type} {r#type}", "", "r#type r_type", "{r_type} {__r_type}",
                   ", r_type = r_type, __r_type = r#type", "0:Display 1:Display", false, true},
        ExpandCase{"{r#type}", ", r_type = \"x\"", "r#type", "{__r_type}", ", r_type = \"x\", __r_type = r#type",
                   "0:Display", false, true},
        ExpandCase{"{0} / {_0}", ", _0 = _1", "#2", "{___0} / {_0}", ", _0 = _1, ___0 = _0", "0:Display", false, true},
        ExpandCase{"{0} {_0} {___0}", ", _0 = 1, ___0 = 2", "#1", "{___0_} {_0} {___0}",
                   ", _0 = 1, ___0 = 2, ___0_ = _0", "0:Display", false, true},
        ExpandCase{"{x:?} {x}", ", __x = 1", "x", "{x:?} {x}", ", __x = 1, x = x", "0:Debug 0:Display", false, true},
        ExpandCase{"{r#foo} {r_foo}", "", "", "{r_foo} {__r_foo}", ", r_foo = r#foo, __r_foo = r_foo", "", false, true},
        // An explicit argument is used as it is, but the field's bound is still recorded.
        ExpandCase{"{x}", ", x = y", "x y", "{x}", ", x = y", "0:Display", false, true},
        ExpandCase{"{x}", ", x = 5", "", "{x}", ", x = 5", "", false, true},
        ExpandCase{"{r#type}", "", "r#type", "{r_type}", ", r_type = r#type", "0:Display", false, true},
        // `r#foo` matches only a field written `r#foo`.
        ExpandCase{"{r#foo}", "", "foo", "{r_foo}", ", r_foo = r#foo", "", false, true},
        ExpandCase{"{{x}} {}", ", x", "x", "{{x}} {}", ", x", "", false, true},
        ExpandCase{"plain", "", "x", "plain", "", "", false, false},
        ExpandCase{"a }} b", "", "x", "a }} b", "", "", false, true},
        ExpandCase{"a } b", "", "", "a } b", "", "", false, true},
        ExpandCase{"{5}", "", "#2", "{5}", "", "", false, true},
        ExpandCase{"{0}", ", a", "x", "{0}", ", a", "", false, true},
        ExpandCase{"{missing}", "", "name", "{missing}", ", missing = missing", "", false, true},
        ExpandCase{"{0}", ", x,", "#1", "{_0}", ", x, _0 = _0", "0:Display", false, true},
        ExpandCase{"{0} {1}", ", x,", "#2", "{_0} {_1}", ", x, _0 = _0, _1 = _1", "0:Display 1:Display", false, true},
        ExpandCase{"{12", "", "#2", "{12", "", "", false, true},
        ExpandCase{"{00}", "", "#1", "{_0}", ", _0 = _0", "0:Display", false, true},
        // A name that is no field does not look for its `}`.
        ExpandCase{"{x", "", "", "{x", ", x = x", "", false, true},
        ExpandCase{"{_0}", "", "#1", "{_0}", ", _0 = _0", "", false, true},
        // Nothing a placeholder can name: copied as it is.
        ExpandCase{"{} {:?} { x} {\xf0\x9f\x98\x80} {\xc2\xb7}", ", a, b, c, d, e", "x",
                   "{} {:?} { x} {\xf0\x9f\x98\x80} {\xc2\xb7}", ", a, b, c, d, e", "", false, true},
        // Identifiers are Unicode identifiers, as the compiler's: XID_Start (or `_`), then XID_Continue.
        ExpandCase{"caf\xc3\xa9={caf\xc3\xa9}", "", "caf\xc3\xa9", "caf\xc3\xa9={caf\xc3\xa9}",
                   ", caf\xc3\xa9 = caf\xc3\xa9", "0:Display", false, true},
        ExpandCase{"{\xc3\xbc:?} {x\xc2\xb7y}", "", "\xc3\xbc x\xc2\xb7y", "{\xc3\xbc:?} {x\xc2\xb7y}",
                   ", \xc3\xbc = \xc3\xbc, x\xc2\xb7y = x\xc2\xb7y", "0:Debug 1:Display", false, true},
        ExpandCase{"{\xe5\x90\x8d\xe5\x89\x8d}", "", "x", "{\xe5\x90\x8d\xe5\x89\x8d}",
                   ", \xe5\x90\x8d\xe5\x89\x8d = \xe5\x90\x8d\xe5\x89\x8d", "", false, true},
        // Format specs and their traits.
        ExpandCase{"{x:#010x}", "", "x", "{x:#010x}", ", x = x", "0:LowerHex", false, true},
        ExpandCase{"{x:>8}", "", "x", "{x:>8}", ", x = x", "0:Display", false, true},
        ExpandCase{"{x:.3}", "", "x", "{x:.3}", ", x = x", "0:Display", false, true},
        ExpandCase{"{x:*^+#08.3}", "", "x", "{x:*^+#08.3}", ", x = x", "0:Display", false, true},
        ExpandCase{"{0:e}", "", "#1", "{_0:e}", ", _0 = _0", "0:LowerExp", false, true},
        ExpandCase{"{a:o}{b:p}{c:b}{d:E}{e:#?}", "", "a b c d e", "{a:o}{b:p}{c:b}{d:E}{e:#?}",
                   ", a = a, b = *b, c = c, d = d, e = e", "0:Octal 1:Pointer 2:Binary 3:UpperExp 4:Debug", false,
                   true},
        // The largest index still fits.
        ExpandCase{"{4294967295}", "", "#1", "{4294967295}", "", "", false, true}));

struct StopCase {
  const char* fmt;
  const char* args;
  const char* fields;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) {
  return os << "`" << c.fmt << "` `" << c.args << "` fields `" << c.fields << "`";
}

class StopsEarly : public testing::TestWithParam<StopCase> {};

// The message stays exactly as written, literal token included, so that the formatting macro
// reports it; only the flag changes. The bounds found before the stop are dropped.
TEST_P(StopsEarly, LeavesTheMessageAsWritten) {
  const StopCase& p = GetParam();
  Message m = message(p.fmt, p.args);
  const tok::Token fmt = m.display.fmt;
  const std::string args = text(m.display.args);
  expand_shorthand(m.display, fields_of(p.fields));
  const Display& d = m.display;
  EXPECT_EQ(d.fmt.origin(), tok::LitOrigin::Input) << p.fmt;
  EXPECT_EQ(d.fmt.text, fmt.text) << p.fmt;
  EXPECT_EQ(d.fmt.span, fmt.span) << p.fmt;
  EXPECT_EQ(d.fmt_value, p.fmt);
  EXPECT_EQ(text(d.args), args) << p.fmt;
  EXPECT_EQ(bounds(d.implied_bounds), "") << p.fmt;
  EXPECT_FALSE(d.has_bonus_display) << p.fmt;
  EXPECT_TRUE(d.requires_fmt_machinery) << p.fmt;
}

INSTANTIATE_TEST_SUITE_P(Malformed, StopsEarly,
                         testing::Values(StopCase{"end {", "", "#1"}, StopCase{"{4294967296}", "", "#1"},
                                         StopCase{"{99999999999999999999999}", "", "#1"}, StopCase{"{0:?", "", "#1"},
                                         StopCase{"{0} {0:?", ", x", "#1"}, StopCase{"{x} {y", "", "x y"},
                                         // Not a raw identifier the compiler could make.
                                         StopCase{"{r#}", "", "x"}, StopCase{"{r#1}", "", "x"},
                                         StopCase{"{r#_}", "", "x"}, StopCase{"{x} {r#self}", "", "x"},
                                         StopCase{"{r#Self}", "", ""}, StopCase{"{r#super}", "", ""},
                                         StopCase{"{r#crate}", "", ""}, StopCase{"{r#", "", ""},
                                         StopCase{"{r#:?}", ", a", ""}));

// Gives `field` the type whose tokens `ty` holds (all the rewrite looks at); `node` and `ty`
// must outlive the field.
void set_type(Field& field, const Fixture& ty, faultmark::syn::Type& node) {
  node.kind = faultmark::syn::TypeKind::Path;
  node.tokens = ty.tokens.range();
  field.ty = &node;
}

// The new literal and every generated token carry the format string's span; the tokens that
// were there keep theirs. A field's binding (`_0` after `=`) resolves at the call site, where the
// generated pattern binds it, and so does the path of the display helper; a name that is no field
// (`x`) resolves where it is written.
TEST(Expand, GeneratedTokensCarryTheFormatStringSpan) {
  Message m = message("{0} {x:?} {1}", ", y");
  const tok::Span fmt_span = m.display.fmt.span;
  const faultmark::Vec<tok::Token> before = m.display.args.tokens;
  faultmark::Vec<Field> fields = tuple_fields(2);
  const Fixture path = lex_fixture("PathBuf");
  faultmark::syn::Type path_node;
  set_type(fields[0], path, path_node);
  expand_shorthand(m.display, fields);
  EXPECT_EQ(m.display.fmt.span, fmt_span);
  EXPECT_EQ(m.display.fmt.kind, tok::Kind::Literal);
  EXPECT_EQ(m.display.fmt.origin(), tok::LitOrigin::String);
  EXPECT_EQ(m.source.span(fmt_span), "1:1-1:21");
  const faultmark::Vec<tok::Token>& after = m.display.args.tokens;
  ASSERT_EQ(text(m.display.args),
            text(lex_fixture(", y, _0 = faultmark::__private::display(_0).faultmark_display(), x = x, "
                             "_1 = _1")
                     .tokens));
  ASSERT_GT(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].span, before[i].span);
  for (std::size_t i = before.size(); i < after.size(); ++i) {
    const tok::Token& t = after[i];
    // The names of the helper's path, its `::` and the bindings; not the method name after `.`.
    const bool binding =
        (t.is_ident("_0") || t.is_ident("_1")) && (after[i - 1].is_punct('=') || after[i - 1].is_open());
    const bool resolved =
        binding || t.is_punct(':') || t.is_ident("faultmark") || t.is_ident("__private") || t.is_ident("display");
    const tok::Span expected = resolved ? tok::resolved_at_call_site(fmt_span) : fmt_span;
    EXPECT_EQ(t.span, expected) << "token " << i << " " << t.text;
    if (t.is_open()) {
      EXPECT_EQ(t.span_open, fmt_span);
    }
  }
}

// Only a field whose type names `Path` or `PathBuf` goes through the display helper, and then its
// Display needs an argument of its own beside the value that `{:?}` takes.
TEST(Expand, PathFieldsShowThroughTheHelper) {
  Message m = message("{p} {p:?} {q} {n}", "");
  faultmark::Vec<Field> fields = named_fields("p q n");
  const Fixture p_type = lex_fixture("std::path::PathBuf");
  const Fixture q_type = lex_fixture("Cow<'a, Path>");
  const Fixture n_type = lex_fixture("Pathname");
  faultmark::syn::Type nodes[3];
  set_type(fields[0], p_type, nodes[0]);
  set_type(fields[1], q_type, nodes[1]);
  set_type(fields[2], n_type, nodes[2]);
  expand_shorthand(m.display, fields);
  EXPECT_EQ(m.display.fmt_value, "{p} {__p:?} {q} {n}");
  EXPECT_EQ(text(m.display.args),
            text(lex_fixture(", p = faultmark::__private::display(p).faultmark_display(), __p = p, "
                             "q = faultmark::__private::display(q).faultmark_display(), n = n")
                     .tokens));
  EXPECT_EQ(bounds(m.display.implied_bounds), "0:Debug 0:Display 1:Display 2:Display");
  EXPECT_TRUE(m.display.has_bonus_display);
}

TEST(Expand, RawLocalIsARawIdentifier) {
  Message m = message("{r#type}", "");
  expand_shorthand(m.display, named_fields("r#type"));
  const faultmark::Vec<tok::Token>& args = m.display.args.tokens;
  ASSERT_GE(args.size(), 4u);
  EXPECT_FALSE(args[1].is_raw());
  EXPECT_EQ(args[1].text, "r_type");
  EXPECT_TRUE(args[3].is_raw());
  EXPECT_EQ(args[3].text, "type");
}

// Stopping early drops what the scan had found and keeps the record's previous state.
TEST(Expand, StoppingEarlyKeepsTheRecord) {
  Message m = message("{0} {1:?", ", a");
  m.display.implied_bounds.insert(3, Trait::Octal);
  m.display.has_bonus_display = true;
  const tok::Token fmt = m.display.fmt;
  expand_shorthand(m.display, tuple_fields(2));
  EXPECT_EQ(m.display.fmt.text, fmt.text);
  EXPECT_EQ(m.display.fmt.origin(), fmt.origin());
  EXPECT_EQ(m.display.fmt_value, "{0} {1:?");
  EXPECT_EQ(text(m.display.args), ", a");
  EXPECT_EQ(bounds(m.display.implied_bounds), "3:Octal");
  EXPECT_TRUE(m.display.has_bonus_display);
  EXPECT_TRUE(m.display.requires_fmt_machinery);
}

// Sizes the rewrite must take in its stride; nothing is timed, they only have to complete.
TEST(Expand, ManyPlaceholdersAndFields) {
  constexpr std::size_t n = 100000;
  {
    std::string fmt;
    for (std::size_t i = 0; i < n; ++i) {
      fmt += numbered("{", i);
      fmt += '}';
    }
    Message m = message(fmt, "");
    expand_shorthand(m.display, tuple_fields(n));
    EXPECT_EQ(m.display.fmt_value.substr(0, 8), "{_0}{_1}");
    EXPECT_FALSE(m.display.has_bonus_display);
    // `, _N = _N`: 4 tokens per placeholder.
    EXPECT_EQ(m.display.args.size(), 4 * n);
  }
  {
    std::string fmt;
    std::string list;
    for (std::size_t i = 0; i < n; ++i) {
      fmt += numbered("{f", i);
      fmt += ":?} {x}";
      list += numbered(i ? " f" : "f", i);
    }
    Message m = message(fmt, ", x = 1");
    expand_shorthand(m.display, named_fields(list));
    EXPECT_EQ(m.display.fmt_value, fmt);
    // `, fN = fN`: 4 tokens per field; `x` is given once and reused.
    EXPECT_EQ(m.display.args.size(), 4 + 4 * n);
    EXPECT_FALSE(m.display.has_bonus_display);
  }
  {
    std::string args;
    for (std::size_t i = 0; i < n; ++i) {
      args += numbered(", a", i);
      args += numbered(" = ", i);
    }
    Message m = message("{a7} {b}", args);
    expand_shorthand(m.display, named_fields("b"));
    EXPECT_EQ(m.display.args.size(), 4 * n + 4);
  }
}

// The check walks 100,000 placeholders and arguments, and names only the first few of 100,000
// fields; nothing is timed.
TEST(CheckMessage, ManyPlaceholdersArgumentsAndFields) {
  constexpr std::size_t n = 100000;
  {
    std::string fmt;
    std::string args;
    for (std::size_t i = 0; i < n; ++i) {
      fmt += i % 2 ? "{}" : numbered("{", i) + ":?}";
      args += numbered(", a", i);
    }
    Message m = message(fmt + "{}", args + ", self");
    // The last `{}` takes the argument after the 50,000 the other `{}` took: `a50000`.
    EXPECT_TRUE(check_message(m.display, named_fields("x"), "S").ok());
    Message recursing = message(fmt + "{" + std::to_string(n) + "}", args + ", self");
    Status checked = check_message(recursing.display, tuple_fields(1), "S");
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(recursing.source.first_message(checked.error()).substr(0, 30), "`{100000}` displays `self`, th");
  }
  {
    Message m = message(numbered("{", n), "");
    m.display.fmt_value += '}';
    Status checked = check_message(m.display, tuple_fields(n), "T");
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().messages.front().text,
              "no field `100000` on `T`, and the message has no argument 100000; fields: `0`, `1`, `2`, "
              "`3`, `4`, `5`, `6`, `7`, `8`, `9` and 99990 more");
  }
}

}  // namespace
