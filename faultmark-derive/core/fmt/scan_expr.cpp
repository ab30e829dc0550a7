// The expression scanner's tables and the loop that runs them.
//
// The machine only has to find where an argument expression ends: commas inside groups are
// skipped with the group, so the one hard case is the brace block after the condition of `if`,
// `match`, `while` or the iterator of `for`, which must not be taken for a struct literal. The
// counter `depth` remembers how many such blocks are still awaited; `ConsumeNestedBrace` takes a
// brace group as that block only while it is above zero.
//
// The tables are constant-initialized arrays at namespace scope. The named states are declared
// in the header, so every rule array can take their addresses before they are defined; the
// one-rule states that a single rule leads to are defined first, in this file only. Nothing is
// built at run time and nothing is shared mutably, so scans are independent of one another.
#include "scan_expr.hpp"

#include "../base/move.hpp"
#include "../syntax/ident.hpp"
#include "../syntax/lit.hpp"
#include "../syntax/ty.hpp"

namespace faultmark {

namespace scan {

namespace {

using K = Input::Kind;

constexpr Input keyword(StrView text) { return {K::Keyword, text}; }
constexpr Input punct(StrView text) { return {K::Punct, text}; }
constexpr Input test(K kind) { return {kind, {}}; }

constexpr Action go(const State& state) { return {Action::Kind::SetState, &state}; }
constexpr Action inc_depth{Action::Kind::IncDepth, nullptr};
constexpr Action dec_depth{Action::Kind::DecDepth, nullptr};
constexpr Action finish{Action::Kind::Finish, nullptr};

template <std::size_t N>
constexpr State state(StrView name, const Rule (&rules)[N]) {
  return {name, rules, N};
}

// The one-rule states: `#` before an attribute's brackets, a label's `:`, and the type after
// `as` or after a closure's `->`.
constexpr Rule attribute_rules[] = {{test(K::ConsumeDelimiter), go(INIT)}};
constexpr Rule label_rules[] = {{punct(":"), go(INIT)}};
constexpr Rule cast_rules[] = {{test(K::ExpectType), go(POSTFIX)}};
constexpr Rule closure_type_rules[] = {{test(K::ExpectType), go(BLOCK)}};

constexpr State ATTRIBUTE = state("", attribute_rules);
constexpr State LABEL = state("", label_rules);
constexpr State CAST = state("", cast_rules);
constexpr State CLOSURE_TYPE = state("", closure_type_rules);

constexpr Rule init_rules[] = {
    {test(K::ConsumeDelimiter), go(POSTFIX)},
    {keyword("async"), go(ASYNC)},
    {keyword("break"), go(BREAK_LABEL)},
    {keyword("const"), go(CONST)},
    {keyword("continue"), go(CONTINUE)},
    {keyword("for"), go(FOR)},
    {keyword("if"), inc_depth},
    {keyword("let"), go(PATTERN)},
    {keyword("loop"), go(BLOCK)},
    {keyword("match"), inc_depth},
    {keyword("move"), go(CLOSURE)},
    {keyword("return"), go(RETURN)},
    {keyword("static"), go(CLOSURE)},
    {keyword("unsafe"), go(BLOCK)},
    {keyword("while"), inc_depth},
    {keyword("yield"), go(RETURN)},
    {keyword("_"), go(POSTFIX)},
    {punct("!"), go(INIT)},
    {punct("#"), go(ATTRIBUTE)},
    {punct("&"), go(REFERENCE)},
    {punct("*"), go(INIT)},
    {punct("-"), go(INIT)},
    {punct("..="), go(INIT)},
    {punct(".."), go(RANGE)},
    {punct("|"), go(CLOSURE_ARGS)},
    {test(K::ConsumeLifetime), go(LABEL)},
    {test(K::ConsumeLiteral), go(POSTFIX)},
    {test(K::ExpectPath), go(PATH)},
};

constexpr Rule postfix_rules[] = {
    {keyword("as"), go(CAST)},
    {punct("..="), go(INIT)},
    {punct(".."), go(RANGE)},
    {punct("."), go(DOT)},
    {punct("?"), go(POSTFIX)},
    {test(K::ConsumeBinOp), go(INIT)},
    {punct("="), go(INIT)},
    {test(K::ConsumeNestedBrace), go(IF_THEN)},
    {test(K::ConsumeDelimiter), go(POSTFIX)},
    {test(K::Empty), finish},
};

constexpr Rule async_rules[] = {
    {keyword("move"), go(ASYNC)},
    {punct("|"), go(CLOSURE_ARGS)},
    {test(K::ConsumeBrace), go(POSTFIX)},
};

constexpr Rule block_rules[] = {
    {test(K::ConsumeBrace), go(POSTFIX)},
};

constexpr Rule break_label_rules[] = {
    {test(K::ConsumeLifetime), go(BREAK_VALUE)},
    {test(K::Otherwise), go(BREAK_VALUE)},
};

constexpr Rule break_value_rules[] = {
    {test(K::ConsumeNestedBrace), go(IF_THEN)},
    {test(K::CanBeginExpr), go(INIT)},
    {test(K::Otherwise), go(POSTFIX)},
};

constexpr Rule closure_rules[] = {
    {keyword("async"), go(CLOSURE)}, {keyword("move"), go(CLOSURE)}, {punct(","), go(CLOSURE)},
    {punct(">"), go(CLOSURE)},       {punct("|"), go(CLOSURE_ARGS)}, {test(K::ConsumeLifetime), go(CLOSURE)},
};

constexpr Rule closure_args_rules[] = {
    {punct("|"), go(CLOSURE_RET)},
    {test(K::ConsumeAny), go(CLOSURE_ARGS)},
};

constexpr Rule closure_ret_rules[] = {
    {punct("->"), go(CLOSURE_TYPE)},
    {test(K::Otherwise), go(INIT)},
};

constexpr Rule const_rules[] = {
    {punct("|"), go(CLOSURE_ARGS)},
    {test(K::ConsumeBrace), go(POSTFIX)},
};

constexpr Rule continue_rules[] = {
    {test(K::ConsumeLifetime), go(POSTFIX)},
    {test(K::Otherwise), go(POSTFIX)},
};

constexpr Rule dot_rules[] = {
    {keyword("await"), go(POSTFIX)},
    {test(K::ConsumeIdent), go(METHOD)},
    {test(K::ConsumeLiteral), go(POSTFIX)},
};

constexpr Rule for_rules[] = {
    {punct("<"), go(CLOSURE)},
    {test(K::Otherwise), go(PATTERN)},
};

constexpr Rule if_else_rules[] = {
    {keyword("if"), go(INIT)},
    {test(K::ConsumeBrace), dec_depth},
};

constexpr Rule if_then_rules[] = {
    {keyword("else"), go(IF_ELSE)},
    {test(K::Otherwise), dec_depth},
};

constexpr Rule method_rules[] = {
    {test(K::ExpectTurbofish), go(POSTFIX)},
};

constexpr Rule path_rules[] = {
    {punct("!="), go(INIT)},
    {punct("!"), go(INIT)},
    {test(K::ConsumeNestedBrace), go(IF_THEN)},
    {test(K::Otherwise), go(POSTFIX)},
};

constexpr Rule pattern_rules[] = {
    {test(K::ConsumeDelimiter), go(PATTERN)},
    {keyword("box"), go(PATTERN)},
    {keyword("in"), inc_depth},
    {keyword("mut"), go(PATTERN)},
    {keyword("ref"), go(PATTERN)},
    {keyword("_"), go(PATTERN)},
    {punct("!"), go(PATTERN)},
    {punct("&"), go(PATTERN)},
    {punct("..="), go(PATTERN)},
    {punct(".."), go(PATTERN)},
    {punct("="), go(INIT)},
    {punct("@"), go(PATTERN)},
    {punct("|"), go(PATTERN)},
    {test(K::ConsumeLiteral), go(PATTERN)},
    {test(K::ExpectPath), go(PATTERN)},
};

constexpr Rule range_rules[] = {
    {punct("..="), go(INIT)}, {punct(".."), go(RANGE)},
    {punct("."), go(DOT)},    {test(K::ConsumeNestedBrace), go(IF_THEN)},
    {test(K::Empty), finish}, {test(K::Otherwise), go(INIT)},
};

constexpr Rule raw_rules[] = {
    {keyword("const"), go(INIT)},
    {keyword("mut"), go(INIT)},
    {test(K::Otherwise), go(POSTFIX)},
};

constexpr Rule reference_rules[] = {
    {keyword("mut"), go(INIT)},
    {keyword("raw"), go(RAW)},
    {test(K::Otherwise), go(INIT)},
};

constexpr Rule return_rules[] = {
    {test(K::CanBeginExpr), go(INIT)},
    {test(K::Otherwise), go(POSTFIX)},
};

}  // namespace

const State INIT = state("INIT", init_rules);
const State POSTFIX = state("POSTFIX", postfix_rules);
const State ASYNC = state("ASYNC", async_rules);
const State BLOCK = state("BLOCK", block_rules);
const State BREAK_LABEL = state("BREAK_LABEL", break_label_rules);
const State BREAK_VALUE = state("BREAK_VALUE", break_value_rules);
const State CLOSURE = state("CLOSURE", closure_rules);
const State CLOSURE_ARGS = state("CLOSURE_ARGS", closure_args_rules);
const State CLOSURE_RET = state("CLOSURE_RET", closure_ret_rules);
const State CONST = state("CONST", const_rules);
const State CONTINUE = state("CONTINUE", continue_rules);
const State DOT = state("DOT", dot_rules);
const State FOR = state("FOR", for_rules);
const State IF_ELSE = state("IF_ELSE", if_else_rules);
const State IF_THEN = state("IF_THEN", if_then_rules);
const State METHOD = state("METHOD", method_rules);
const State PATH = state("PATH", path_rules);
const State PATTERN = state("PATTERN", pattern_rules);
const State RANGE = state("RANGE", range_rules);
const State RAW = state("RAW", raw_rules);
const State REFERENCE = state("REFERENCE", reference_rules);
const State RETURN = state("RETURN", return_rules);

}  // namespace scan

namespace {

using ScanInput = scan::Input;

// Longest first, so that `<<=` is not read as `<<` followed by `=`.
constexpr StrView bin_ops[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",   "^",   "&",  "|",  "<",  ">",
};

bool consume_bin_op(syn::Cursor& c) {
  for (StrView op : bin_ops) {
    if (c.op(op)) return true;
  }
  return false;
}

bool is_lifetime(const syn::Cursor& c) {
  const tok::Token* quote = c.token();
  if (!quote || !quote->is_punct('\'') || !quote->joint()) return false;
  const tok::Token* name = c.peek_tree(1);
  return name && name->is_ident();
}

bool is_numeric(const tok::Token* t) {
  if (!t || !t->is_literal()) return false;
  syn::LitKind kind = syn::lit_kind(*t);
  return kind == syn::LitKind::Int || kind == syn::LitKind::Float;
}

bool consume_literal(syn::Cursor& c) {
  const tok::Token* t = c.token();
  if (!t) return false;
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false")) {
    c.bump();
    return true;
  }
  if (t->is_punct('-') && is_numeric(c.peek_tree(1))) {
    c.bump();
    c.bump();
    return true;
  }
  return false;
}

// The punctuation that can begin an expression, by its first character: it can unless one of
// `ops` is there (`-` but not `-=` or `->`), or, for `when_op`, only when one of them is (`..`).
struct PunctStart {
  char first;
  bool when_op;
  StrView ops[2];
};

constexpr PunctStart punct_starts[] = {
    {'!', false, {"!="}}, {'-', false, {"-=", "->"}},  {'*', false, {"*="}}, {'|', false, {"|="}}, {'&', false, {"&="}},
    {'.', true, {".."}},  {'<', false, {"<=", "<<="}}, {':', true, {"::"}},  {'#', false, {}},
};

bool can_begin_expr(const syn::Cursor& c) {
  const tok::Token* t = c.token();
  if (!t) return false;
  switch (t->kind) {
    case tok::Kind::Ident: return !t->is_ident("as");
    case tok::Kind::Open: return t->delimiter() != tok::Delimiter::None;
    case tok::Kind::Literal: return true;
    case tok::Kind::Punct: break;
    case tok::Kind::Close: return false;
  }
  const char first = t->text.empty() ? '\0' : t->text[0];
  if (first == '\'') return is_lifetime(c);
  for (const PunctStart& p : punct_starts) {
    if (p.first != first) continue;
    bool follows = false;
    for (std::size_t i = 0; i < sizeof p.ops / sizeof p.ops[0] && !follows; ++i) {
      follows = c.peek_op(p.ops[i]);  // an empty entry never follows
    }
    return follows == p.when_op;
  }
  return false;
}

bool consume_if(syn::Cursor& c, bool condition) {
  if (condition) c.bump();
  return condition;
}

bool is_brace(const tok::Token* t) { return t && t->is_open(tok::Delimiter::Brace); }

// Whether the rule's input matches; a match has consumed what it matched. The three readings
// that go through the syntax layer always match, and leave their failure in `read`: it fails the
// whole scan instead of not matching.
bool matches(const ScanInput& input, syn::Cursor& c, std::size_t depth, Status& read) {
  switch (input.kind) {
    case ScanInput::Kind::Keyword: return c.keyword(input.text) != nullptr;
    case ScanInput::Kind::Punct: return c.op(input.text);
    case ScanInput::Kind::ConsumeAny: return c.bump() != nullptr;
    case ScanInput::Kind::ConsumeBinOp: return consume_bin_op(c);
    case ScanInput::Kind::ConsumeBrace: return consume_if(c, is_brace(c.token()));
    case ScanInput::Kind::ConsumeDelimiter: return c.any_group() != nullptr;
    case ScanInput::Kind::ConsumeIdent: return consume_if(c, c.token() && syn::passes_ident_test(*c.token()));
    case ScanInput::Kind::ConsumeLifetime:
      if (!is_lifetime(c)) return false;
      c.bump();
      c.bump();
      return true;
    case ScanInput::Kind::ConsumeLiteral: return consume_literal(c);
    case ScanInput::Kind::ConsumeNestedBrace: return consume_if(c, depth > 0 && is_brace(c.token()));
    case ScanInput::Kind::ExpectPath: read = syn::parse_expr_path(c); return true;
    case ScanInput::Kind::ExpectTurbofish: read = syn::parse_turbofish(c); return true;
    case ScanInput::Kind::ExpectType: {
      Result<syn::Type> ty = syn::parse_type_without_plus(c);
      if (!ty) read = move(ty.error());
      return true;
    }
    case ScanInput::Kind::CanBeginExpr: return can_begin_expr(c);
    case ScanInput::Kind::Otherwise: return true;
    case ScanInput::Kind::Empty: return c.eof() || c.token()->is_punct(',');
  }
  throw syn::InternalError{"scan_expr: unknown rule input"};
}

Error unsupported(const syn::Cursor& c) { return c.error("unsupported expression"); }

}  // namespace

Status scan_expr(syn::Cursor& input) {
  const scan::State* state = &scan::INIT;
  std::size_t depth = 0;
  Status read = syn::ok();  // a failure returns at once, so one serves every step
  for (;;) {
    const scan::Action* action = nullptr;
    for (const scan::Rule& rule : *state) {
      if (matches(rule.input, input, depth, read)) {
        action = &rule.action;
        break;
      }
    }
    if (!read) return read;
    if (!action) return unsupported(input);
    switch (action->kind) {
      case scan::Action::Kind::SetState: state = action->state; break;
      case scan::Action::Kind::IncDepth:
        ++depth;
        state = &scan::INIT;
        break;
      case scan::Action::Kind::DecDepth:
        // Only the states after a nested brace lower the depth, and a nested brace needs depth.
        if (depth == 0) throw syn::InternalError{"scan_expr: depth below zero"};
        --depth;
        state = &scan::POSTFIX;
        break;
      case scan::Action::Kind::Finish:
        if (depth == 0) return syn::ok();
        return unsupported(input);
    }
  }
}

}  // namespace faultmark
