// The expression scanner: where it stops (the tokens it leaves, which must begin with the comma
// that ends the expression, or be nothing), where it refuses, and the rule tables themselves.
//
// The tables are checked rule by rule against a written-out copy, so a rule moved, dropped or
// pointed at the wrong state shows up as a one-line difference; the first matching rule wins,
// so order is behaviour here.
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fmt/scan_expr.hpp"
#include "support/fixture.hpp"

namespace {

using namespace faultmark;

// Runs the expression scanner over short source snippets and checks what it leaves unread or how
// it refuses, then compares its rule tables with a written-out copy. A snippet goes through
// scan(), which lexes it, scans one expression and records the result as an Outcome; the
// parameterized suites compare that with their Stops and Refusal rows. The table tests work on the
// static states instead: describe and describe_state turn rules into text, and a walk over the
// SetState links starts from INIT. Both table tests take expected_tables() as the list of named
// states, so a new named state has to be entered there.
struct Outcome {
  bool ok = false;
  std::string rest;     // tokens left after a success
  std::string message;  // the one message of a failure
  std::string at;       // where the failure starts: "line:col", or "call_site"
};

Outcome scan(const Fixture& f) {
  syn::Cursor c = syn::Cursor::over(f.tokens);
  Status s = scan_expr(c);
  Outcome out;
  out.ok = s.ok();
  if (s.ok()) {
    out.rest = text(c.rest());
  } else if (!s.error().messages.empty()) {
    out.message = s.error().messages.front().text;
    // Where it starts is what matters; whether a group's error covers the whole group or only
    // its opening delimiter is the cursor's business.
    std::string at = f.span(s.error().messages.front().start);
    out.at = at.substr(0, at.find('-'));
  }
  return out;
}

Outcome scan(std::string_view source) { return scan(lex_fixture(source)); }

// `rest` is lexed and printed the same way as the real remainder, so spacing in a row does not
// matter: ", y, z" becomes ", y , z" on both sides.
struct Stops {
  const char* source;
  const char* rest;  // as source text; compared in printed form
};

// GoogleTest finds this operator through the argument's namespace and names the failing parameter
// with it; without it the struct would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const Stops& s) { return os << "`" << s.source << "`"; }

// GoogleTest registers the parameterized tests as Outline/ScanStops, so the plain TEST further
// down that uses the name ScanStops belongs to a separate suite.
class ScanStops : public testing::TestWithParam<Stops> {};

TEST_P(ScanStops, ConsumesOneExpression) {
  const Stops& p = GetParam();
  Outcome o = scan(p.source);
  // This has to end the test on failure: `rest` is then empty and would compare equal in the rows
  // that expect nothing to be left.
  ASSERT_TRUE(o.ok) << p.source << ": " << o.message << " at " << o.at;
  EXPECT_EQ(o.rest, text(lex_fixture(p.rest).tokens)) << p.source;
}

INSTANTIATE_TEST_SUITE_P(
    Outline, ScanStops,
    testing::Values(
        // Stops before the comma, or at the end.
        Stops{"x, rest", ", rest"}, Stops{"x + 1", ""}, Stops{"x, y, z", ", y, z"}, Stops{"x == 1, y", ", y"},
        Stops{"a += 1, b", ", b"}, Stops{"a = b, c", ", c"}, Stops{"a << b >>= c && d || e", ""},
        Stops{"a != b, c", ", c"},
        // Commas inside groups do not stop it.
        Stops{"f(a, b), z", ", z"}, Stops{"[a, b], z", ", z"}, Stops{"S { a, b }, z", ", z"},
        Stops{"(a, b).0, z", ", z"}, Stops{"v[i, j](k), z", ", z"},
        // Control flow with its blocks.
        Stops{"if a { b } else { c }, z", ", z"}, Stops{"if a { b } else if c { d } else { e }, z", ", z"},
        Stops{"if a { b }, z", ", z"}, Stops{"if a { b } + 1, z", ", z"}, Stops{"match x { _ => 1 }, z", ", z"},
        Stops{"while a { }, z", ", z"}, Stops{"if a == b { c }, z", ", z"}, Stops{"if f(S { a }) { b }, z", ", z"},
        Stops{"if let Some(x) = y { x }, z", ", z"}, Stops{"for x in y { }, z", ", z"},
        Stops{"for (a, b) in y.iter() { }, z", ", z"}, Stops{"for<'a> |x: &'a u8| x, z", ", z"},
        Stops{"loop { }, z", ", z"}, Stops{"unsafe { f() }, z", ", z"}, Stops{"const { 1 }, z", ", z"},
        Stops{"let Some(x) = y, z", ", z"}, Stops{"let ref mut a @ 1..=5 = y, z", ", z"},
        // Postfix forms.
        Stops{"a.b.c(), z", ", z"}, Stops{"a.await, z", ", z"}, Stops{"a.0, z", ", z"}, Stops{"a.0.1, z", ", z"},
        Stops{"a?, z", ", z"}, Stops{"a?.b()?, z", ", z"}, Stops{"x as u8, z", ", z"}, Stops{"x as u8 + 1, z", ", z"},
        Stops{"x as &'a [u8], z", ", z"}, Stops{"x.f::<u8>(), z", ", z"}, Stops{"f::<u8, u16>(a), z", ", z"},
        Stops{"f::<A, B = C>(), z", ", z"},
        // Ranges.
        Stops{"a..b, z", ", z"}, Stops{"..=b, z", ", z"}, Stops{"a.., z", ", z"}, Stops{"..", ""},
        Stops{"a..=b, z", ", z"}, Stops{"..b.len(), z", ", z"},
        // Prefix operators.
        Stops{"-x, z", ", z"}, Stops{"!x, z", ", z"}, Stops{"*x, z", ", z"}, Stops{"&mut x, z", ", z"},
        Stops{"&raw const x, z", ", z"}, Stops{"&raw mut x, z", ", z"}, Stops{"&&x, z", ", z"}, Stops{"&raw, z", ", z"},
        Stops{"- -1, z", ", z"},
        // Paths and macros.
        Stops{"::std::f(), z", ", z"}, Stops{"<T as Tr>::f(), z", ", z"}, Stops{"m!(a, b), z", ", z"},
        Stops{"self.x, z", ", z"}, Stops{"Self::X, z", ", z"}, Stops{"crate::X, z", ", z"}, Stops{"_ = x, z", ", z"},
        // Literals.
        Stops{"1, z", ", z"}, Stops{"-1.5, z", ", z"}, Stops{"true, z", ", z"}, Stops{"'c', z", ", z"},
        Stops{"b\"x\", z", ", z"}, Stops{"\"s\".len(), z", ", z"},
        // A negative literal is one operand where `-` is no operator: in a pattern, and (as the
        // compiler will refuse it) after a `.`.
        Stops{"let -1 = x, z", ", z"}, Stops{"let -2.5 = x, z", ", z"}, Stops{"let Some(-1) | -2 = x, z", ", z"},
        Stops{"a.-1, z", ", z"},
        // After `return` or `break` a group, a literal or a lifetime begins the value; what cannot
        // begin one leaves the keyword alone.
        Stops{"return (x), z", ", z"}, Stops{"return [x].len(), z", ", z"}, Stops{"return { x }, z", ", z"},
        Stops{"return 1, z", ", z"}, Stops{"return \"s\" , z", ", z"}, Stops{"break (x), z", ", z"},
        Stops{"break 1.5, z", ", z"}, Stops{"return 'a: loop { }, z", ", z"}, Stops{"return -1, z", ", z"},
        Stops{"return.., z", ", z"}, Stops{"return == x, z", ", z"},
        // Closures.
        Stops{"|x| x + 1, z", ", z"}, Stops{"move || 1, z", ", z"}, Stops{"|| 1, z", ", z"},
        Stops{"async move { 1 }, z", ", z"}, Stops{"|x| -> u8 { x }, z", ", z"}, Stops{"|a, b| a + b, z", ", z"},
        Stops{"async || 1, z", ", z"}, Stops{"static || 1, z", ", z"}, Stops{"const || 1, z", ", z"},
        Stops{"move |x| x, z", ", z"},
        // Labels, break, continue, return.
        Stops{"'a: loop { }, z", ", z"}, Stops{"break 'a, z", ", z"}, Stops{"break, z", ", z"},
        Stops{"break 'a x, z", ", z"}, Stops{"continue, z", ", z"}, Stops{"continue 'a, z", ", z"},
        Stops{"return, z", ", z"}, Stops{"return x + 1, z", ", z"}, Stops{"yield x, z", ", z"},
        // An attribute on an expression.
        Stops{"#[allow(x)] f(), z", ", z"}));

// `at` is compared exactly even in rows whose message is null, so a row always fixes the place of
// the failure.
struct Refusal {
  const char* source;
  const char* message;  // nullptr: the syntax layer's own message for a path or type
  const char* at;
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << "`" << r.source << "`"; }

class ScanRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ScanRefuses, Fails) {
  const Refusal& p = GetParam();
  Outcome o = scan(p.source);
  ASSERT_FALSE(o.ok) << p.source << " left " << o.rest;
  // The null case needs its own branch, because comparing a std::string with a null character
  // pointer is undefined. Such rows only require that some message was given.
  if (p.message) {
    EXPECT_EQ(o.message, p.message) << p.source;
  } else {
    EXPECT_FALSE(o.message.empty()) << p.source;
  }
  EXPECT_EQ(o.at, p.at) << p.source;
}

INSTANTIATE_TEST_SUITE_P(Broken, ScanRefuses,
                         testing::Values(
                             // The depth is still 1 at the end: the block never came.
                             Refusal{"if a", "unexpected end of input, unsupported expression", "call_site"},
                             Refusal{"match x", "unexpected end of input, unsupported expression", "call_site"},
                             Refusal{"while a, b", "unsupported expression", "1:8"},
                             Refusal{"for x in y", "unexpected end of input, unsupported expression", "call_site"},
                             Refusal{"", nullptr, "call_site"},
                             // `=` is taken as assignment, and `>` cannot begin a path.
                             Refusal{"a => b", nullptr, "1:4"},
                             // A keyword is no path.
                             Refusal{"struct", nullptr, "1:1"}, Refusal{", x", nullptr, "1:1"},
                             // An operand followed by another operand.
                             Refusal{"a b", "unsupported expression", "1:3"},
                             Refusal{"1 2", "unsupported expression", "1:3"},
                             Refusal{"loop x", "unsupported expression", "1:6"},
                             Refusal{"a.", "unexpected end of input, unsupported expression", "call_site"},
                             Refusal{"async x", "unsupported expression", "1:7"}, Refusal{"x as", nullptr, "call_site"},
                             Refusal{"|x| -> { x }", nullptr, "1:8"},
                             // `-` before no number is no literal, and a pattern has no other use for it.
                             Refusal{"let -x = y", nullptr, "1:5"}, Refusal{"let -\"s\" = y", nullptr, "1:5"},
                             Refusal{"let -", nullptr, "1:5"},
                             // A literal after `break` or `return` is the value, so another operand cannot follow it.
                             Refusal{"return 1 2", "unsupported expression", "1:10"},
                             Refusal{"break (x) y", "unsupported expression", "1:11"}));

// An invisible group from another macro's expansion is looked through: after `return`, its
// contents begin the value.
TEST(ScanStops, ThroughInvisibleGroups) {
  Outcome o = scan(lex_invisible("return (~ x + 1 ~), z"));
  ASSERT_TRUE(o.ok) << o.message;
  EXPECT_EQ(o.rest, ", z");
  o = scan(lex_invisible("let (~ -1 ~) = x, z"));
  ASSERT_TRUE(o.ok) << o.message;
  EXPECT_EQ(o.rest, ", z");
}

// A group fails at its opening delimiter.
TEST(ScanRefuses, GroupFailsAtItsOpening) {
  // `loop` leads to BLOCK, whose single rule takes a brace group, so the parenthesis at column 6
  // matches nothing.
  Outcome o = scan("loop (x)");
  ASSERT_FALSE(o.ok);
  EXPECT_EQ(o.message, "unsupported expression");
  EXPECT_EQ(o.at, "1:6");
}

// Long chains are walked, not recursed into.
TEST(ScanStops, LongInputs) {
  // Each added link passes through INIT, PATH, POSTFIX, DOT and METHOD again, so the scan revisits
  // the same few states 20000 times.
  std::string chain = "a";
  for (int i = 0; i < 20000; ++i) chain += " + a.b(c)";
  EXPECT_TRUE(scan(chain + ", z").ok);

  // After `else`, the rule for `if` sets the state to INIT instead of raising the depth. The whole
  // chain therefore counts as one level, and the single DecDepth at the last block closes it.
  std::string elses = "if a { b }";
  for (int i = 0; i < 5000; ++i) elses += " else if c { d }";
  Outcome o = scan(elses + " else { e }, z");
  ASSERT_TRUE(o.ok) << o.message;
  EXPECT_EQ(o.rest, ", z");

  // The brace after the outer condition is consumed as one group and leads straight to IF_THEN, so
  // the 4999 inner `if`s never raise the scanner's depth.
  std::string nested;
  for (int i = 0; i < 5000; ++i) nested += "if a { ";
  nested += "b";
  for (int i = 0; i < 5000; ++i) nested += " }";
  o = scan(nested + ", z");
  ASSERT_TRUE(o.ok) << o.message;
  EXPECT_EQ(o.rest, ", z");
}

// ---- The tables, rule by rule. ----

const char* input_name(scan::Input::Kind k) {
  using K = scan::Input::Kind;
  // There is no default case, so compilers that check switches over enums can point out a new kind
  // that lacks a name. The names must match the spelling used in expected_tables().
  switch (k) {
    case K::Keyword: return "Keyword";
    case K::Punct: return "Punct";
    case K::ConsumeAny: return "ConsumeAny";
    case K::ConsumeBinOp: return "ConsumeBinOp";
    case K::ConsumeBrace: return "ConsumeBrace";
    case K::ConsumeDelimiter: return "ConsumeDelimiter";
    case K::ConsumeIdent: return "ConsumeIdent";
    case K::ConsumeLifetime: return "ConsumeLifetime";
    case K::ConsumeLiteral: return "ConsumeLiteral";
    case K::ConsumeNestedBrace: return "ConsumeNestedBrace";
    case K::ExpectPath: return "ExpectPath";
    case K::ExpectTurbofish: return "ExpectTurbofish";
    case K::ExpectType: return "ExpectType";
    case K::CanBeginExpr: return "CanBeginExpr";
    case K::Otherwise: return "Otherwise";
    case K::Empty: return "Empty";
  }
  return "?";
}

// Declared ahead because describe and describe_state call each other. The default argument belongs
// to this declaration and may not be repeated at the definition.
std::string describe(const scan::Rule& rule, int nesting = 0);

// Named states are printed by name and not expanded. That ends the recursion on cycles such as
// INIT, which leads back to itself on `!`.
std::string describe_state(const scan::State* s, int nesting) {
  if (!s) return "null";
  if (!s->name.empty()) return std::string(s->name);
  // An unnamed state is written out in place: `[input -> action]`.
  if (nesting > 2) return "[...]";
  std::string out = "[";
  for (const scan::Rule& r : *s) {
    // The text starts as "[", so a length above 1 means a rule has already been written and needs
    // a separator before the next.
    if (out.size() > 1) out += "; ";
    out += describe(r, nesting + 1);
  }
  return out + "]";
}

// Gives one line per rule in the form used by expected_tables(): a Punct input with the text ".."
// that sets the state RANGE becomes "Punct(..) -> RANGE".
std::string describe(const scan::Rule& rule, int nesting) {
  std::string out = input_name(rule.input.kind);
  if (rule.input.kind == scan::Input::Kind::Keyword || rule.input.kind == scan::Input::Kind::Punct) {
    out += '(';
    out += rule.input.text;
    out += ')';
  } else if (!rule.input.text.empty()) {
    // No expected row contains this text, so a payload on a kind that should carry none makes the
    // table comparison fail.
    out += "(unexpected payload)";
  }
  out += " -> ";
  switch (rule.action.kind) {
    case scan::Action::Kind::SetState: out += describe_state(rule.action.state, nesting); break;
    case scan::Action::Kind::IncDepth: out += "IncDepth"; break;
    case scan::Action::Kind::DecDepth: out += "DecDepth"; break;
    case scan::Action::Kind::Finish: out += "Finish"; break;
  }
  // Works the same way for actions: a state attached to anything but SetState shows up as a
  // difference.
  if (rule.action.kind != scan::Action::Kind::SetState && rule.action.state) out += " (unexpected state)";
  return out;
}

std::vector<std::string> describe_rules(const scan::State& s) {
  std::vector<std::string> out;
  for (const scan::Rule& r : s) out.push_back(describe(r));
  return out;
}

// `state` is compared by address in the graph test, while `name` is held apart from the state's
// own name so that the two can be checked against each other.
struct TableCase {
  const scan::State* state;
  const char* name;
  std::vector<std::string> rules;
};

std::vector<TableCase> expected_tables() {
  return {
      {&scan::INIT,
       "INIT",
       {"ConsumeDelimiter -> POSTFIX",
        "Keyword(async) -> ASYNC",
        "Keyword(break) -> BREAK_LABEL",
        "Keyword(const) -> CONST",
        "Keyword(continue) -> CONTINUE",
        "Keyword(for) -> FOR",
        "Keyword(if) -> IncDepth",
        "Keyword(let) -> PATTERN",
        "Keyword(loop) -> BLOCK",
        "Keyword(match) -> IncDepth",
        "Keyword(move) -> CLOSURE",
        "Keyword(return) -> RETURN",
        "Keyword(static) -> CLOSURE",
        "Keyword(unsafe) -> BLOCK",
        "Keyword(while) -> IncDepth",
        "Keyword(yield) -> RETURN",
        "Keyword(_) -> POSTFIX",
        "Punct(!) -> INIT",
        "Punct(#) -> [ConsumeDelimiter -> INIT]",
        "Punct(&) -> REFERENCE",
        "Punct(*) -> INIT",
        "Punct(-) -> INIT",
        "Punct(..=) -> INIT",
        "Punct(..) -> RANGE",
        "Punct(|) -> CLOSURE_ARGS",
        "ConsumeLifetime -> [Punct(:) -> INIT]",
        "ConsumeLiteral -> POSTFIX",
        "ExpectPath -> PATH"}},
      {&scan::POSTFIX,
       "POSTFIX",
       {"Keyword(as) -> [ExpectType -> POSTFIX]", "Punct(..=) -> INIT", "Punct(..) -> RANGE", "Punct(.) -> DOT",
        "Punct(?) -> POSTFIX", "ConsumeBinOp -> INIT", "Punct(=) -> INIT", "ConsumeNestedBrace -> IF_THEN",
        "ConsumeDelimiter -> POSTFIX", "Empty -> Finish"}},
      {&scan::ASYNC, "ASYNC", {"Keyword(move) -> ASYNC", "Punct(|) -> CLOSURE_ARGS", "ConsumeBrace -> POSTFIX"}},
      {&scan::BLOCK, "BLOCK", {"ConsumeBrace -> POSTFIX"}},
      {&scan::BREAK_LABEL, "BREAK_LABEL", {"ConsumeLifetime -> BREAK_VALUE", "Otherwise -> BREAK_VALUE"}},
      {&scan::BREAK_VALUE,
       "BREAK_VALUE",
       {"ConsumeNestedBrace -> IF_THEN", "CanBeginExpr -> INIT", "Otherwise -> POSTFIX"}},
      {&scan::CLOSURE,
       "CLOSURE",
       {"Keyword(async) -> CLOSURE", "Keyword(move) -> CLOSURE", "Punct(,) -> CLOSURE", "Punct(>) -> CLOSURE",
        "Punct(|) -> CLOSURE_ARGS", "ConsumeLifetime -> CLOSURE"}},
      {&scan::CLOSURE_ARGS, "CLOSURE_ARGS", {"Punct(|) -> CLOSURE_RET", "ConsumeAny -> CLOSURE_ARGS"}},
      {&scan::CLOSURE_RET, "CLOSURE_RET", {"Punct(->) -> [ExpectType -> BLOCK]", "Otherwise -> INIT"}},
      {&scan::CONST, "CONST", {"Punct(|) -> CLOSURE_ARGS", "ConsumeBrace -> POSTFIX"}},
      {&scan::CONTINUE, "CONTINUE", {"ConsumeLifetime -> POSTFIX", "Otherwise -> POSTFIX"}},
      {&scan::DOT, "DOT", {"Keyword(await) -> POSTFIX", "ConsumeIdent -> METHOD", "ConsumeLiteral -> POSTFIX"}},
      {&scan::FOR, "FOR", {"Punct(<) -> CLOSURE", "Otherwise -> PATTERN"}},
      {&scan::IF_ELSE, "IF_ELSE", {"Keyword(if) -> INIT", "ConsumeBrace -> DecDepth"}},
      {&scan::IF_THEN, "IF_THEN", {"Keyword(else) -> IF_ELSE", "Otherwise -> DecDepth"}},
      {&scan::METHOD, "METHOD", {"ExpectTurbofish -> POSTFIX"}},
      {&scan::PATH,
       "PATH",
       {"Punct(!=) -> INIT", "Punct(!) -> INIT", "ConsumeNestedBrace -> IF_THEN", "Otherwise -> POSTFIX"}},
      {&scan::PATTERN,
       "PATTERN",
       {"ConsumeDelimiter -> PATTERN", "Keyword(box) -> PATTERN", "Keyword(in) -> IncDepth", "Keyword(mut) -> PATTERN",
        "Keyword(ref) -> PATTERN", "Keyword(_) -> PATTERN", "Punct(!) -> PATTERN", "Punct(&) -> PATTERN",
        "Punct(..=) -> PATTERN", "Punct(..) -> PATTERN", "Punct(=) -> INIT", "Punct(@) -> PATTERN",
        "Punct(|) -> PATTERN", "ConsumeLiteral -> PATTERN", "ExpectPath -> PATTERN"}},
      {&scan::RANGE,
       "RANGE",
       {"Punct(..=) -> INIT", "Punct(..) -> RANGE", "Punct(.) -> DOT", "ConsumeNestedBrace -> IF_THEN",
        "Empty -> Finish", "Otherwise -> INIT"}},
      {&scan::RAW, "RAW", {"Keyword(const) -> INIT", "Keyword(mut) -> INIT", "Otherwise -> POSTFIX"}},
      {&scan::REFERENCE, "REFERENCE", {"Keyword(mut) -> INIT", "Keyword(raw) -> RAW", "Otherwise -> INIT"}},
      {&scan::RETURN, "RETURN", {"CanBeginExpr -> INIT", "Otherwise -> POSTFIX"}},
  };
}

TEST(ScanTables, EveryStateHasItsRulesInOrder) {
  for (const TableCase& c : expected_tables()) {
    // Target states are printed by name in the rules, so a wrong name here would also distort the
    // rows of the states that lead to this one.
    EXPECT_EQ(std::string(c.state->name), c.name);
    // Comparing whole vectors covers the number of rules and their order as well as their text.
    EXPECT_EQ(describe_rules(*c.state), c.rules) << "state " << c.name;
  }
  // These sizes equal the number of rows listed for the two states, so adding a rule to either
  // means changing the number here too.
  EXPECT_EQ(scan::INIT.size, 28u);
  EXPECT_EQ(scan::POSTFIX.size, 10u);
}

// Walking every SetState from INIT reaches exactly the named states and the four one-rule
// states, and nothing points at a state that is not a table.
TEST(ScanTables, StatesFormOneClosedGraph) {
  // States are told apart by address, so two tables with the same name would still count as two.
  std::set<const scan::State*> seen;
  std::vector<const scan::State*> todo = {&scan::INIT};
  while (!todo.empty()) {
    const scan::State* s = todo.back();
    todo.pop_back();
    // The graph has cycles, for example POSTFIX to INIT and back through PATH, so the walk ends
    // only because visited states are skipped.
    if (!seen.insert(s).second) continue;
    ASSERT_GT(s->size, 0u);
    for (const scan::Rule& r : *s) {
      if (r.action.kind == scan::Action::Kind::SetState) {
        // Must stop the test before the push, because the loop dereferences each pointer it pops.
        ASSERT_NE(r.action.state, nullptr);
        todo.push_back(r.action.state);
      }
    }
  }
  std::set<const scan::State*> named;
  int unnamed = 0;
  for (const scan::State* s : seen) {
    if (s->name.empty()) {
      ++unnamed;
      // The unnamed states are the delimiter after `#`, the `:` after a label, the type after `as`
      // and the type after a closure's `->`.
      EXPECT_EQ(s->size, 1u);
    } else {
      named.insert(s);
    }
  }
  EXPECT_EQ(unnamed, 4);
  std::set<const scan::State*> expected;
  for (const TableCase& c : expected_tables()) expected.insert(c.state);
  // Set equality works in both directions: it fails for a reachable state that is not listed and
  // for a listed state that INIT cannot reach.
  EXPECT_EQ(named, expected);
}

}  // namespace
