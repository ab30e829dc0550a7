// Expansion fixtures: canonical token text and span runs of generated code.
#include "support/expand_fixture.hpp"

#include <vector>

namespace tok = faultmark::tok;

namespace {

// `>>` is left out: generated code closes generic lists only, where the compiler splits `>>`
// anyway, and a copied type's last `>` may or may not be Joint depending on the user's spacing.
const char* const operators[] = {"::", "->", "=>", "..", "...", "..=", "==", "!=", "<=", ">=", "&&",
                                 "||", "+=", "-=", "*=", "/=",  "%=",  "^=", "&=", "|=", "<<", "<<="};

// True while the run equals an operator or is the start of one: `.` passes because of `..`, `..=`
// matches in full, and `?.` fails because no entry begins that way.
bool starts_operator(const std::string& run) {
  for (const char* op : operators) {
    if (std::string_view(op).substr(0, run.size()) == run && std::string_view(op).size() >= run.size()) {
      return true;
    }
  }
  return false;
}

const char* delimiter(tok::Delimiter d, bool opening) {
  switch (d) {
    case tok::Delimiter::Parenthesis: return opening ? "(" : ")";
    case tok::Delimiter::Brace: return opening ? "{" : "}";
    case tok::Delimiter::Bracket: return opening ? "[" : "]";
    case tok::Delimiter::None: return "";
  }
  return "";
}

// The visible tokens of a range, each with its canonical text and whether it glues to the next.
struct Piece {
  // Points into the range the pieces were made from, so those tokens must outlive the pieces.
  const tok::Token* token;
  std::string text;
  bool glue_next = false;
};

std::vector<Piece> pieces(tok::Range range) {
  std::vector<Piece> out;
  std::string run;  // the operator characters glued so far
  for (const tok::Token* t = range.begin; t != range.end; ++t) {
    // A None group prints nothing, so its delimiters are dropped here and the tokens on either
    // side of them become neighbours for the gluing pass.
    if ((t->is_open() || t->is_close()) && t->delimiter() == tok::Delimiter::None) continue;
    Piece p{t, {}};
    switch (t->kind) {
      case tok::Kind::Ident: p.text = std::string(t->is_raw() ? "r#" : "") + std::string(t->text); break;
      case tok::Kind::Literal: p.text = tok::literal_text(*t); break;
      case tok::Kind::Punct: p.text = std::string(t->text); break;
      case tok::Kind::Open: p.text = delimiter(t->delimiter(), true); break;
      case tok::Kind::Close: p.text = delimiter(t->delimiter(), false); break;
    }
    out.push_back(std::move(p));
  }
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const tok::Token* t = out[i].token;
    const tok::Token* next = out[i + 1].token;
    if (!t->joint()) {
      run.clear();
      continue;
    }
    if (t->is_punct('\'')) {
      out[i].glue_next = next->is_ident();
      run.clear();
      continue;
    }
    // For `..=` with its first two characters Joint, the run grows from `.` to `..` to `..=`,
    // gluing at both steps. In `&&&` it stops at `&&`, and the third character is left to begin a
    // new one.
    if (run.empty()) run = t->text;
    if (next->is_punct() && starts_operator(run + std::string(next->text))) {
      out[i].glue_next = true;
      run += next->text;
    } else {
      run.clear();
    }
  }
  return out;
}

// Covers `from` up to but not including `to`. The last piece gets no separator, so a slice ends
// without a trailing space or newline.
std::string join(const std::vector<Piece>& ps, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    out += ps[i].text;
    if (i + 1 == to) break;
    const std::string& s = ps[i].text;
    if (ps[i].glue_next) continue;
    out += (s == "{" || s == "}" || s == ";") ? "\n" : " ";
  }
  return out;
}

}  // namespace

std::string canon(tok::Range range) {
  const std::vector<Piece> ps = pieces(range);
  return join(ps, 0, ps.size());
}

std::string canon_rust(std::string_view source) {
  // Snippets of generated code need not be balanced (`impl X for Y {`): the delimiters they
  // leave open or close are supplied around them for the lexer and dropped again after.
  std::string prefix, suffix;
  std::vector<char> open;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '"') {
      // Brackets inside a string are text, not structure. The scan jumps to the closing quote,
      // stepping over the character after a backslash so that `\"` does not end it.
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\') ++i;
      }
    } else if (c == '(' || c == '[' || c == '{') {
      open.push_back(c);
    } else if (c == ')' || c == ']' || c == '}') {
      if (open.empty()) {
        // A later unmatched closer belongs further out, so its opener goes in front: `) }` yields
        // the prefix `{(`.
        prefix.insert(prefix.begin(), c == ')' ? '(' : c == ']' ? '[' : '{');
      } else {
        open.pop_back();
      }
    }
  }
  // Closers are supplied innermost first: `{ (` left open yields the suffix `)}`.
  while (!open.empty()) {
    const char c = open.back();
    open.pop_back();
    suffix.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
  }
  const Fixture fx = lex_fixture(prefix + std::string(source) + suffix);
  const std::vector<Piece> ps = pieces(fx.tokens.range());
  // Each supplied delimiter is one character and lexes to one visible piece, so the lengths of
  // prefix and suffix are also the numbers of pieces to cut off.
  return join(ps, prefix.size(), ps.size() - suffix.size());
}

namespace {

// A change of span ends a run even inside a glued operator, so characters of one operator with
// different spans appear in separate brackets.
std::string runs(const std::vector<Piece>& ps, std::size_t from, std::size_t to, const Fixture& fx) {
  std::string out;
  std::size_t i = from;
  while (i < to) {
    const tok::Span span = ps[i].token->span;
    std::size_t j = i;
    while (j < to && ps[j].token->span == span) ++j;
    if (!out.empty()) out += ' ';
    out += '[';
    for (std::size_t k = i; k < j; ++k) {
      if (k != i && !ps[k - 1].glue_next) out += ' ';
      out += ps[k].text;
    }
    out += "]@" + fx.span(span);
    i = j;
  }
  return out;
}

}  // namespace

std::string span_runs(tok::Range range, const Fixture& fixture) {
  const std::vector<Piece> ps = pieces(range);
  return runs(ps, 0, ps.size(), fixture);
}

std::string Expanded::spans(std::string_view needle, int occurrence) const {
  // Words of the needle against units of the output: runs of glued tokens (`::`, `'static`).
  std::vector<std::string> words;
  std::string word;
  for (char c : needle) {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  const std::vector<Piece> have = pieces(out.range());
  struct Unit {
    std::string text;
    std::size_t first, end;
  };
  std::vector<Unit> units;
  // Each pass takes one piece and the pieces glued after it, so `::` becomes one unit with `end`
  // two past `first` and matches the needle's word `::` whole.
  for (std::size_t i = 0; i < have.size();) {
    Unit u{have[i].text, i, i + 1};
    while (u.end < have.size() && have[u.end - 1].glue_next) u.text += have[u.end++].text;
    i = u.end;
    units.push_back(std::move(u));
  }
  // An empty needle would match at every position and leave no last unit to take the end from.
  if (words.empty()) return "not found";
  for (std::size_t i = 0; i + words.size() <= units.size(); ++i) {
    bool match = true;
    for (std::size_t k = 0; k < words.size() && match; ++k) match = units[i + k].text == words[k];
    // The count drops only on a full match: with occurrence 1 the first match leaves 0 and the
    // second is returned. Matches may overlap, since the search moves on by one unit.
    if (match && occurrence-- == 0) {
      return runs(have, units[i].first, units[i + words.size() - 1].end, parsed.fixture);
    }
  }
  return "not found";
}

Expanded expand(std::string_view source, const faultmark::Options& options) {
  Expanded e{parse_fixture(source), {}};
  e.out = faultmark::derive(e.parsed.input, options);
  return e;
}
