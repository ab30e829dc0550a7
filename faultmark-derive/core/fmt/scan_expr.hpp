// The expression scanner: steps over one format-argument expression without understanding it,
// stopping in front of the comma that ends it.
//
// It is a state machine driven by constant tables rather than a parser: each state is an ordered
// list of (input test, action) rules and the first rule whose test matches wins. The tables live
// in static storage, are constant-initialized, and point at one another (cycles included), so a
// scan allocates nothing, and since the only memory of where it is inside an `if`/`match`/
// `while`/`for` is one counter, it cannot recurse, whatever the nesting of the input. The states
// are exposed read-only so that tests can check each table rule by rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../base/str_view.hpp"
#include "../syntax/cursor.hpp"

namespace faultmark {

// Consumes one expression from `input` and stops before the `,` that ends it, or at the end.
// Fails with "unsupported expression" (or the syntax layer's message for a path or type it
// could not read) where the outline of an expression is broken.
Status scan_expr(syn::Cursor& input);

namespace scan {

struct State;

// What a rule tests the next tokens for. Only `Keyword` and `Punct` carry a payload (`text`).
struct Input {
  enum class Kind : std::uint8_t {
    Keyword,             // a non-raw identifier with exactly `text`
    Punct,               // the punctuation characters of `text`, all but the last Joint
    ConsumeAny,          // any one token tree
    ConsumeBinOp,        // a binary or compound-assignment operator, longest first
    ConsumeBrace,        // a brace-delimited group
    ConsumeDelimiter,    // a group with any delimiter
    ConsumeIdent,        // an identifier passing the identifier test
    ConsumeLifetime,     // a Joint `'` and an identifier
    ConsumeLiteral,      // a literal, `true`, `false`, or `-` before a numeric literal
    ConsumeNestedBrace,  // a brace group while some `if`/`match`/`while`/`for` awaits its block
    ExpectPath,          // an expression path, else the scan fails
    ExpectTurbofish,     // `::<...>` when `::` follows (else the scan fails); nothing otherwise
    ExpectType,          // a type without top-level `+`, else the scan fails
    CanBeginExpr,        // the next tokens can begin an expression; consumes nothing
    Otherwise,           // always; consumes nothing
    Empty,               // at the end or before `,`; consumes nothing
  };
  Kind kind;
  StrView text;
};

struct Action {
  enum class Kind : std::uint8_t {
    SetState,  // continue in `state`
    IncDepth,  // depth + 1, continue in INIT
    DecDepth,  // depth - 1, continue in POSTFIX
    Finish,    // success when the depth is zero, failure otherwise
  };
  Kind kind;
  const State* state;  // SetState only
};

struct Rule {
  Input input;
  Action action;
};

struct State {
  StrView name;  // empty for the one-rule states that only one rule leads to
  const Rule* rules;
  std::size_t size;

  const Rule* begin() const { return rules; }
  const Rule* end() const { return rules + size; }
};

extern const State INIT;
extern const State POSTFIX;
extern const State ASYNC;
extern const State BLOCK;
extern const State BREAK_LABEL;
extern const State BREAK_VALUE;
extern const State CLOSURE;
extern const State CLOSURE_ARGS;
extern const State CLOSURE_RET;
extern const State CONST;
extern const State CONTINUE;
extern const State DOT;
extern const State FOR;
extern const State IF_ELSE;
extern const State IF_THEN;
extern const State METHOD;
extern const State PATH;
extern const State PATTERN;
extern const State RANGE;
extern const State RAW;
extern const State REFERENCE;
extern const State RETURN;

}  // namespace scan

}  // namespace faultmark
