// faultmark-expand: shows what the derive generates for the items of a Rust source file.
//
//     faultmark-expand [--spans] [--no-provide] [--] [FILE...]   (standard input without a file)
//
// The source is lexed by our own lexer, every item carrying a `#[derive(...)]` that names
// faultmark's `Error` (resolved through the file's `use` declarations, see below) is handed to
// the derive as the compiler would hand it over (that derive attribute removed, every other
// attribute kept, `#[cfg]` included: this tool configures nothing), and only the expansion is
// printed, item after item: as readable Rust source, or with `--spans` one token a line with its
// span. Each compile error the derive produced is also reported on standard error as
// `FILE:LINE:COL: error: MESSAGE`, and the exit status is then 1; so it is for a file that cannot
// be read. A derive named like faultmark's that the tool leaves out is never passed over in
// silence: another crate's is noted on standard error, and one whose owner the file cannot show
// is warned about and makes the exit status 3 (when nothing failed). A wrong command line exits
// with 2.
//
// The printer is deliberately small: it knows enough of Rust's layout to make generated impls
// readable (blocks on their own lines, paths and calls tight), not to reproduce a formatter.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lexer/lexer.hpp"
#include "lib.hpp"
#include "syntax/ident.hpp"
#include "tokens/token.hpp"

namespace {

using faultmark::tok::Delimiter;
using faultmark::tok::Kind;
using faultmark::tok::Range;
using faultmark::tok::Span;
using faultmark::tok::Token;
using faultmark::tok::TokenStream;

// ---------------------------------------------------------------------------------------------
// Names: which derives are faultmark's.
//
// A derive path is resolved as the compiler would, from what the file itself says: the `use`
// declarations (plain, renamed, grouped, globs), `extern crate ... as` and
// `#[macro_use] extern crate` of each scope. A module's body is a scope of its own that sees
// nothing of its parent; any other brace group (a function body, a `const _` block) sees its own
// imports first, then its parent's. Imports count wherever they stand in their scope.
//
// Derives live in the macro namespace, types and traits in the type namespace, and one `use`
// imports a name in every namespace where its path has one. So `use faultmark::Error;` beside
// `use anyhow::Error;` or `use serde::de::Error;` compiles (two imports of one name in one
// namespace would not), and the derive is faultmark's: an import of faultmark's `Error` decides
// for the macro namespace whatever else imports the name. What any other path imports the file
// cannot show, so each derive resolves to one of four answers:
// - faultmark's: something in scope imports it (an import, a glob of the crate, a
//   `#[macro_use] extern crate faultmark;`); when another crate's import of the name stands
//   closer (in an inner scope, or beside a glob), that one would win if it is a derive macro,
//   which a note says;
// - faultmark's, leniently: a bare `Error` that nothing imports (the file may be a snippet, or a
//   module whose parent's glob brings it);
// - another's: the closest import of the name is another crate's and nothing in scope could
//   bring faultmark's instead; noted and left out;
// - unknown: the name comes from a path of this crate (`crate::`, `self::`, `super::`, which may
//   re-export faultmark's), or another crate's import stands before a glob that may bring
//   faultmark's derive; warned about, left out, and the exit status says so.

constexpr std::string_view crate_name = "faultmark";

// One name a `use` declaration binds: `use a::b::C as D;` binds `D` to the path `a::b::C`.
struct Import {
  std::string_view name;                  // empty for a glob (`use a::b::*;` imports from `a::b`)
  std::vector<std::string_view> path;     // the imported path (for a glob, the module)
  bool absolute = false;                  // the path starts with `::`: an external crate
  Span span = faultmark::tok::call_site;  // the bound name (for a glob, the `*`)
};

struct Scope {
  const Scope* parent = nullptr;  // nullptr for a module's body
  std::vector<Import> imports;
};

bool is_path_sep(const Token* t, const Token* end) {
  return t != end && t->is_punct(':') && t->joint() && t + 1 != end && (t + 1)->is_punct(':');
}

constexpr int max_nesting = 256;

// One use tree starting at `t` (which stops at `end`, a `,` or a `;`), every binding under
// `prefix` appended to `out`. Malformed trees bind what they got to, like the rest of this
// tool's reading: it only has to be right on code that compiles.
void parse_use_tree(const Token* t, const Token* end, std::vector<std::string_view> prefix, bool absolute, int depth,
                    std::vector<Import>& out) {
  if (prefix.empty() && is_path_sep(t, end)) {
    absolute = true;
    t += 2;
  }
  while (t != end) {
    if (t->is_punct('*')) {
      out.push_back(Import{{}, prefix, absolute, t->span});
      return;
    }
    if (t->is_open(Delimiter::Brace)) {
      if (depth >= max_nesting) return;
      const Token* group_end = t + t->close_offset();
      const Token* p = t + 1;
      while (p != group_end) {
        const Token* q = p;
        while (q != group_end && !q->is_punct(',')) q = faultmark::tok::next_tree(q);
        parse_use_tree(p, q, prefix, absolute, depth + 1, out);
        p = q == group_end ? q : q + 1;
      }
      return;
    }
    if (!t->is_ident()) return;
    const std::string_view segment = t->text;
    const Span segment_span = t->span;
    ++t;
    if (is_path_sep(t, end)) {
      prefix.push_back(segment);
      t += 2;
      continue;
    }
    Import import{segment, prefix, absolute, segment_span};
    if (segment == "self") {
      // `a::{self}` binds `a` itself.
      if (prefix.empty()) return;
      import.name = prefix.back();
    } else {
      import.path.push_back(segment);
    }
    if (t != end && t->is_ident("as") && t + 1 != end && (t + 1)->is_ident()) {
      if ((t + 1)->is_ident("_")) return;  // nameless: imports nothing by name
      import.name = (t + 1)->text;
      import.span = (t + 1)->span;
    }
    out.push_back(std::move(import));
    return;
  }
}

bool is_attribute_start(const Token* t, const Token* end) {
  return t->is_punct('#') && t + 1 != end && (t + 1)->is_open(Delimiter::Bracket);
}

// The imports declared at the top level of [begin, end): `use` declarations and
// `extern crate NAME as ALIAS;`, and `#[macro_use] extern crate NAME;` as a glob of that crate's
// macros. Nothing inside a group is looked at: a group is another scope, or not a place for
// items at all.
void collect_imports(const Token* begin, const Token* end, std::vector<Import>& out) {
  bool macro_use = false;  // a `#[macro_use]` stands before the current tree, among its attributes
  for (const Token* t = begin; t != end; t = faultmark::tok::next_tree(t)) {
    if (is_attribute_start(t, end)) {
      const Token* bracket = t + 1;
      if (bracket->close_offset() == 2 && bracket[1].is_ident("macro_use")) macro_use = true;
      t = bracket;  // the loop steps over the bracket group
      continue;
    }
    if (t->is_ident("use") && t + 1 != end && !(t + 1)->is_punct('<')) {  // not `+ use<'a>`
      const Token* stop = t + 1;
      while (stop != end && !stop->is_punct(';')) stop = faultmark::tok::next_tree(stop);
      parse_use_tree(t + 1, stop, {}, false, 0, out);
    } else if (t->is_ident("extern") && end - t >= 3 && t[1].is_ident("crate") && t[2].is_ident()) {
      if (end - t >= 5 && t[3].is_ident("as") && t[4].is_ident()) {
        out.push_back(Import{t[4].text, {t[2].text}, true, t[4].span});
      }
      // The crate's macros join the names in scope as a glob's do, below every explicit import.
      if (macro_use) out.push_back(Import{{}, {t[2].text}, true, t[2].span});
    }
    macro_use = false;
  }
}

bool is_std_root(std::string_view root) { return root == "std" || root == "core" || root == "alloc"; }

// Whether an import's path starts in this crate, whose modules may re-export anything.
bool is_local(const Import& import) {
  if (import.absolute || import.path.empty()) return false;
  const std::string_view root = import.path.front();
  return root == "crate" || root == "self" || root == "super";
}

// The import binding `name` in the scope chain, skipping `skip`; nullptr when there is none.
// Imports from the standard library are left out: none of them is a derive named as users name
// faultmark's (`use std::error::Error;` imports the trait, which lives beside the derive).
const Import* find_import(const Scope* scope, std::string_view name, const Import* skip) {
  for (; scope != nullptr; scope = scope->parent) {
    for (const Import& import : scope->imports) {
      if (&import == skip || import.name != name) continue;
      if (import.path.empty() || is_std_root(import.path.front())) continue;
      return &import;
    }
  }
  return nullptr;
}

// Whether the one-segment path `name` names the faultmark crate, `through` being the import
// whose path is being resolved (an import of `faultmark` names the crate, not itself).
bool names_crate(const Scope* scope, std::string_view name, const Import* through, int depth) {
  if (depth > 8) return false;  // a cycle of renamings names nothing
  const Import* import = find_import(scope, name, through);
  if (import == nullptr) return name == crate_name;
  if (import->path.size() != 1) return false;
  return import->absolute ? import->path[0] == crate_name : names_crate(scope, import->path[0], import, depth + 1);
}

// Whether `path` (of an import, or written in a derive) names faultmark's `Error`.
bool names_derive(const Scope* scope, const std::vector<std::string_view>& path, bool absolute, const Import* through,
                  int depth) {
  if (path.size() != 2 || path[1] != "Error") return false;
  return absolute ? path[0] == crate_name : names_crate(scope, path[0], through, depth);
}

// What an import gives the name it binds in the macro namespace.
enum class Binding {
  Ours,   // faultmark's derive
  None,   // no derive: the standard library's `Error`s are a trait and types
  Maybe,  // another path's item: a derive, a type or a trait, or more than one of them
};

Binding binding_of(const Scope* scope, const Import& import) {
  if (import.path.empty() || is_std_root(import.path.front())) return Binding::None;
  if (import.name.empty()) {
    // A glob brings faultmark's derive when it is one of the crate's.
    const bool ours = import.path.size() == 1 &&
                      (import.absolute ? import.path[0] == crate_name : names_crate(scope, import.path[0], &import, 0));
    return ours ? Binding::Ours : Binding::Maybe;
  }
  return names_derive(scope, import.path, import.absolute, &import, 0) ? Binding::Ours : Binding::Maybe;
}

enum class Verdict {
  Ours,     // faultmark's derive: expand it
  Other,    // another crate's derive: left out with a note
  Unknown,  // cannot tell from this file: left out with a warning, and the exit status says so
  None,     // not a name of faultmark's derive at all (`Debug`, `Serialize`)
};

struct Resolution {
  Verdict verdict = Verdict::None;
  const Import* ours = nullptr;   // the import of faultmark's derive that decided
  const Import* other = nullptr;  // the closest other import of the name
  const Import* glob = nullptr;   // Unknown: the glob that may bring faultmark's derive
  bool shadowed = false;          // Ours: `other` wins if it is a derive macro
};

// Resolves the one-segment derive name `name`: in each scope from the innermost out, the
// explicit imports of the name, then the globs (which explicit imports shadow).
Resolution resolve_name(const Scope* scope, std::string_view name) {
  Resolution r;
  const Scope* other_scope = nullptr;
  for (const Scope* s = scope; s != nullptr; s = s->parent) {
    for (const Import& import : s->imports) {
      if (import.name.empty() || import.name != name) continue;
      const Binding b = binding_of(s, import);
      if (b == Binding::Ours && r.ours == nullptr) r.ours = &import;
      if (b == Binding::Maybe && r.other == nullptr) {
        r.other = &import;
        other_scope = s;
      }
    }
    // Two explicit imports of one name in one scope compile only in different namespaces.
    if (r.ours != nullptr) {
      r.verdict = Verdict::Ours;
      r.shadowed = r.other != nullptr && other_scope != s;
      return r;
    }
    for (const Import& import : s->imports) {
      if (!import.name.empty()) continue;
      const Binding b = binding_of(s, import);
      if (b == Binding::Ours && name == "Error") {
        r.verdict = Verdict::Ours;
        r.ours = &import;
        r.shadowed = r.other != nullptr;
        return r;
      }
      if (b == Binding::Maybe && r.glob == nullptr) r.glob = &import;
    }
  }
  if (r.other == nullptr) {
    r.verdict = name == "Error" ? Verdict::Ours : Verdict::None;
    return r;
  }
  const bool named_like_ours = name == "Error" || r.other->path.back() == "Error";
  if (!named_like_ours) {
    r.verdict = Verdict::None;
  } else if (is_local(*r.other)) {
    r.verdict = Verdict::Unknown;
    r.glob = nullptr;
  } else {
    // Only a glob can bring faultmark's derive under its own name past another crate's import.
    r.verdict = name == "Error" && r.glob != nullptr ? Verdict::Unknown : Verdict::Other;
    if (r.verdict == Verdict::Other) r.glob = nullptr;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Finding the derived items.

struct Item {
  TokenStream tokens;  // the item as the derive receives it
  Span derive_span;    // the derive's name in the list: where call-site errors are reported
};

// What the run says about a derive named like faultmark's that it did not simply expand.
struct Note {
  Verdict verdict;                            // Ours (expanded, but another import may shadow it), Other or Unknown
  Span span;                                  // the derive's name in the list
  std::string path;                           // as written in the derive list
  std::string target;                         // what the other import binds it to; empty when written out in full
  Span other_at = faultmark::tok::call_site;  // where that import binds the name
  Span ours_at = faultmark::tok::call_site;   // Ours: faultmark's import; Unknown: the glob
};

struct Found {
  std::vector<Item> items;
  std::vector<Note> notes;
};

std::string path_text(const std::vector<std::string_view>& path, bool absolute) {
  std::string out = absolute ? "::" : "";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i != 0) out += "::";
    out += path[i];
  }
  return out;
}

// The verdict on a derive written as a path of two segments or more.
Verdict resolve_path(const Scope& scope, const std::vector<std::string_view>& path, bool absolute) {
  if (names_derive(&scope, path, absolute, nullptr, 0)) return Verdict::Ours;
  if (path.back() != "Error") return Verdict::None;
  const std::string_view root = path.front();
  // A module of this crate may re-export faultmark's derive.
  if (!absolute && (root == "crate" || root == "self" || root == "super")) return Verdict::Unknown;
  return Verdict::Other;
}

// The last token of faultmark's derive in the attribute `#[...]` when it is a derive naming it,
// else nullptr. What the run must say about the derives named like it goes to `notes`.
const Token* derived_error(const Token* hash, const Scope& scope, std::vector<Note>& notes) {
  const Token* bracket = hash + 1;
  const Token* t = bracket + 1;
  const Token* end = bracket + bracket->close_offset();
  if (t == end || !t->is_ident("derive")) return nullptr;
  ++t;
  if (t == end || !t->is_open(Delimiter::Parenthesis)) return nullptr;
  const Token* list_end = t + t->close_offset();
  const Token* p = t + 1;
  while (p != list_end) {
    // One entry: a path up to the next comma.
    std::vector<std::string_view> path;
    bool absolute = false;
    const Token* last = nullptr;
    if (is_path_sep(p, list_end)) {
      absolute = true;
      p += 2;
    }
    while (p != list_end && p->is_ident()) {
      path.push_back(p->text);
      last = p++;
      if (!is_path_sep(p, list_end)) break;
      p += 2;
    }
    const bool is_path = last != nullptr && (p == list_end || p->is_punct(','));
    while (p != list_end && !p->is_punct(',')) p = faultmark::tok::next_tree(p);
    if (p != list_end) ++p;
    if (!is_path) continue;
    if (path.size() > 1 || absolute) {
      const Verdict verdict = resolve_path(scope, path, absolute);
      if (verdict == Verdict::Ours) return last;
      if (verdict != Verdict::None) notes.push_back(Note{verdict, last->span, path_text(path, absolute), {}});
      continue;
    }
    const Resolution r = resolve_name(&scope, path[0]);
    if (r.verdict == Verdict::None) continue;
    Note note{r.verdict, last->span, std::string(path[0]), {}};
    if (r.other != nullptr) {
      note.target = path_text(r.other->path, r.other->absolute);
      note.other_at = r.other->span;
    }
    if (r.verdict == Verdict::Ours) {
      if (!r.shadowed) return last;
      note.ours_at = r.ours->span;
      notes.push_back(std::move(note));
      return last;
    }
    if (r.glob != nullptr) note.ours_at = r.glob->span;
    notes.push_back(std::move(note));
  }
  return nullptr;
}

// One past the last tree of the item whose keyword is at `keyword`: the body's brace group, or
// for a struct the `;` that ends a tuple or unit struct. Braces inside `<...>` (const generic
// defaults) do not end it.
const Token* item_end(const Token* keyword, const Token* end) {
  const bool is_struct = keyword->is_ident("struct");
  int angle = 0;
  const Token* prev = nullptr;
  for (const Token* t = keyword; t != end; prev = t, t = faultmark::tok::next_tree(t)) {
    if (t->is_punct('<')) {
      ++angle;
    } else if (t->is_punct('>') && angle > 0 &&
               !(prev != nullptr && prev->joint() && (prev->is_punct('-') || prev->is_punct('=')))) {
      --angle;
    } else if (angle == 0 && t->is_open(Delimiter::Brace)) {
      return faultmark::tok::next_tree(t);
    } else if (angle == 0 && is_struct && t->is_punct(';')) {
      return t + 1;
    }
  }
  return end;
}

// The item keyword after an optional visibility, or nullptr.
const Token* item_keyword(const Token* t, const Token* end) {
  if (t != end && t->is_ident("pub")) {
    t = t + 1;
    if (t != end && t->is_open(Delimiter::Parenthesis)) t = faultmark::tok::next_tree(t);
  }
  if (t == end) return nullptr;
  if (t->is_ident("struct") || t->is_ident("enum")) return t;
  if (t->is_ident("union") && t + 1 != end && (t + 1)->is_ident()) return t;
  return nullptr;
}

// One past a macro definition starting at `t` (`macro_rules! name {...}`, `macro_rules! name
// (...);`, `macro name(...) {...}`), or nullptr when none starts there. A definition's body is
// token patterns and templates full of `$` fragments, not items: nothing in it is expanded.
const Token* macro_definition_end(const Token* t, const Token* end) {
  if (end - t >= 4 && t[0].is_ident("macro_rules") && t[1].is_punct('!') && t[2].is_ident() && t[3].is_open()) {
    const Token* after = faultmark::tok::next_tree(t + 3);
    if (!t[3].is_open(Delimiter::Brace) && after != end && after->is_punct(';')) ++after;
    return after;
  }
  if (end - t >= 3 && t[0].is_ident("macro") && t[1].is_ident() && t[2].is_open()) {
    const Token* after = faultmark::tok::next_tree(t + 2);
    if (t[2].is_open(Delimiter::Parenthesis) && after != end && after->is_open(Delimiter::Brace)) {
      after = faultmark::tok::next_tree(after);
    }
    return after;
  }
  return nullptr;
}

// Finds the derived items among the trees [begin, end), a scope whose enclosing scope is
// `parent` (nullptr for a module's body).
void find_items(const Token* begin, const Token* end, const Scope* parent, int depth, Found& found) {
  Scope scope;
  scope.parent = parent;
  collect_imports(begin, end, scope.imports);
  std::vector<const Token*> attrs;  // the `#` of each attribute before the current position
  const Token* t = begin;
  while (t != end) {
    if (is_attribute_start(t, end)) {
      attrs.push_back(t);
      t = faultmark::tok::next_tree(t + 1);
      continue;
    }
    if (const Token* after = macro_definition_end(t, end)) {
      attrs.clear();
      t = after;
      continue;
    }
    if (end - t >= 3 && t[0].is_ident("mod") && t[1].is_ident() && t[2].is_open(Delimiter::Brace)) {
      if (depth < max_nesting) find_items(t + 3, t + 2 + t[2].close_offset(), nullptr, depth + 1, found);
      attrs.clear();
      t = faultmark::tok::next_tree(t + 2);
      continue;
    }
    if (const Token* keyword = item_keyword(t, end)) {
      const Token* stop = item_end(keyword, end);
      const Token* derive = nullptr;
      const Token* derive_attr = nullptr;
      for (const Token* a : attrs) {
        if (const Token* e = derived_error(a, scope, found.notes)) {
          derive = e;
          derive_attr = a;
          break;
        }
      }
      if (derive != nullptr) {
        Item item;
        item.derive_span = derive->span;
        for (const Token* a : attrs) {
          if (a != derive_attr) item.tokens.append(Range{a, faultmark::tok::next_tree(a + 1)});
        }
        item.tokens.append(Range{t, stop});
        found.items.push_back(std::move(item));
      } else if (depth < max_nesting) {
        // Items can nest nowhere inside a type, but a non-derived item's body is searched like
        // any other brace group for uniformity.
        for (const Token* p = keyword; p != stop; p = faultmark::tok::next_tree(p)) {
          if (p->is_open(Delimiter::Brace)) find_items(p + 1, p + p->close_offset(), &scope, depth + 1, found);
        }
      }
      attrs.clear();
      t = stop;
      continue;
    }
    attrs.clear();
    if (t->is_open(Delimiter::Brace) && depth < max_nesting) {
      find_items(t + 1, t + t->close_offset(), &scope, depth + 1, found);
    }
    t = faultmark::tok::next_tree(t);
  }
}

// ---------------------------------------------------------------------------------------------
// Printing.

bool is_path_ident(const Token& t) {
  if (!t.is_ident()) return false;
  if (faultmark::syn::passes_ident_test(t)) return true;
  return t.is_ident("self") || t.is_ident("Self") || t.is_ident("super") || t.is_ident("crate");
}

// Whether a brace group must be laid out as a block rather than inline.
bool brace_is_block(const Token* open, bool expect_block, bool after_arrow) {
  if (open->close_offset() == 1) return false;  // `{}`
  if (expect_block || after_arrow) return true;
  const Token* end = open + open->close_offset();
  for (const Token* t = open + 1; t != end; ++t) {
    if (t->is_punct(';') || t->is_punct('#')) return true;
  }
  return false;
}

class Printer {
 public:
  explicit Printer(std::string& out) : out_(out) {}

  void print(Range range) {
    end_ = range.end;
    for (const Token* t = range.begin; t != range.end; ++t) token(t);
    newline();
  }

 private:
  struct Level {
    bool block;                 // a brace block (or the top level)
    bool expect_block = false;  // a keyword was seen whose braces are a block (`fn`, `impl`...)
    int angle = 0;              // open generic `<`
    bool attr_line = false;     // the bracket group closing here is a line-start attribute
    bool arm_body = false;      // the brace group closing here follows `=>`
  };

  std::string& out_;
  const Token* end_ = nullptr;
  bool prev_opened_angle_ = false;
  std::vector<Level> levels_{Level{true}};
  int indent_ = 0;
  bool line_start_ = true;
  const Token* prev_ = nullptr;
  const Token* prev2_ = nullptr;
  bool unary_prev_ = false;  // prev_ is a prefix `&`, `*`, `!` or `-`
  bool pending_newline_ = false;

  void newline() {
    if (!line_start_) out_.push_back('\n');
    line_start_ = true;
    pending_newline_ = false;
  }

  void write(std::string_view text, bool space) {
    if (pending_newline_) newline();
    if (line_start_) {
      out_.append(static_cast<std::size_t>(indent_) * 4, ' ');
    } else if (space) {
      out_.push_back(' ');
    }
    out_ += text;
    line_start_ = false;
  }

  // Whether `prev_` ends an operand, so that a following `&`/`*`/`-`/`!` is binary.
  bool prev_is_operand() const {
    if (prev_ == nullptr) return false;
    if (prev_->is_literal() || prev_->is_close() || prev_->is_punct('?')) return true;
    return is_path_ident(*prev_);
  }

  bool prev_is_arrow() const {
    return prev_ != nullptr && prev_->is_punct('>') && prev2_ != nullptr && prev2_->joint() &&
           (prev2_->is_punct('=') || prev2_->is_punct('-'));
  }

  bool space_before(const Token* t) const {
    if (prev_ == nullptr || line_start_) return false;
    if (prev_->is_open()) return false;
    if (prev_->joint()) return false;
    if (unary_prev_ || prev_opened_angle_) return false;
    if (prev_->is_punct('#')) return false;
    // After `::` or a single `.`.
    if (prev_->is_punct(':') && prev2_ != nullptr && prev2_->is_punct(':') && prev2_->joint()) {
      return false;
    }
    if (prev_->is_punct('.')) return false;
    if (t->is_close()) return false;
    if (t->is_punct(',') || t->is_punct(';') || t->is_punct('?')) return false;
    if (t->is_punct(':')) {
      const bool path_sep = t->joint() && t + 1 != end_ && (t + 1)->is_punct(':');
      return path_sep && !is_path_ident(*prev_);
    }
    if (t->is_punct('.'))
      return !(prev_->is_literal() || prev_->is_close() || is_path_ident(*prev_) || prev_->is_punct('?'));
    if (t->is_punct('!')) return !is_path_ident(*prev_);
    if (t->is_punct('<')) return !prev_->is_ident();
    if (t->is_punct('>') && levels_.back().angle > 0) return false;
    if (t->is_open(Delimiter::Parenthesis) || t->is_open(Delimiter::Bracket)) {
      if (is_path_ident(*prev_)) return false;
      if (prev_->is_punct('!')) return false;
      if (prev_->is_punct('>') && !prev_is_arrow()) return false;
      return true;
    }
    return true;
  }

  void token(const Token* t) {
    if ((t->is_open() || t->is_close()) && t->delimiter() == Delimiter::None) return;
    if (pending_newline_ && !(t->is_punct(',') || t->is_punct(';'))) newline();
    const bool space = space_before(t);
    Level& level = levels_.back();
    bool unary = false;
    bool opened_angle = false;
    switch (t->kind) {
      case Kind::Ident:
        write((t->is_raw() ? "r#" : "") + std::string(t->text), space);
        if (t->is_ident("fn") || t->is_ident("impl") || t->is_ident("match") || t->is_ident("if") ||
            t->is_ident("else") || t->is_ident("mod") || t->is_ident("while") || t->is_ident("loop") ||
            t->is_ident("trait")) {
          level.expect_block = true;
        }
        break;
      case Kind::Literal: write(faultmark::tok::literal_text(*t), space); break;
      case Kind::Punct: {
        const char c = t->text[0];
        if ((c == '&' || c == '*' || c == '-' || c == '!') && !prev_is_operand() && !t->joint() &&
            !(c == '!' && prev_ != nullptr && is_path_ident(*prev_))) {
          unary = true;
        }
        write(t->text, space);
        if (c == '<' && prev_ != nullptr &&
            (prev_->is_ident() || (prev_->is_punct(':') && prev2_ && prev2_->is_punct(':')))) {
          ++level.angle;
          opened_angle = true;
        } else if (c == '>' && level.angle > 0 && !(prev_ && prev_->joint())) {
          --level.angle;
        }
        if (level.block && (c == ';' || (c == ',' && levels_.size() > 1))) pending_newline_ = true;
        if (c == ';') level.expect_block = false;
        break;
      }
      case Kind::Open: open(t, space); break;
      case Kind::Close: close(t); break;
    }
    prev2_ = prev_;
    prev_ = t;
    unary_prev_ = unary;
    prev_opened_angle_ = opened_angle;
  }

  void open(const Token* t, bool space) {
    Level& level = levels_.back();
    switch (t->delimiter()) {
      case Delimiter::Brace: {
        const bool block = brace_is_block(t, level.expect_block, prev_is_arrow());
        const bool arm_body = prev_is_arrow() && prev2_->is_punct('=');
        level.expect_block = false;
        write("{", space);
        levels_.push_back(Level{block});
        levels_.back().arm_body = arm_body;
        if (block) {
          ++indent_;
          newline();
        }
        break;
      }
      case Delimiter::Parenthesis:
        write("(", space);
        levels_.push_back(Level{false});
        break;
      case Delimiter::Bracket: {
        const bool attr_line =
            prev_ != nullptr && prev_->is_punct('#') && level.block && (prev2_ == nullptr || !prev2_->is_punct('!'));
        write("[", space);
        levels_.push_back(Level{false});
        levels_.back().attr_line = attr_line;
        break;
      }
      case Delimiter::None: break;
    }
  }

  void close(const Token* t) {
    const Level level = levels_.back();
    if (levels_.size() > 1) levels_.pop_back();
    switch (t->delimiter()) {
      case Delimiter::Brace:
        if (level.block) {
          --indent_;
          newline();
        }
        write("}", false);
        if (level.block || level.arm_body || levels_.size() == 1) pending_newline_ = true;
        break;
      case Delimiter::Parenthesis: write(")", false); break;
      case Delimiter::Bracket:
        write("]", false);
        if (level.attr_line) pending_newline_ = true;
        break;
      case Delimiter::None: break;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Errors.

std::string literal_value(const Token& literal) {
  if (literal.origin() != faultmark::tok::LitOrigin::Input) return std::string(literal.text);
  // An input string literal: its text without the quotes, simple escapes decoded.
  std::string_view text = literal.text;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string position(const std::string& file, const faultmark::lex::SpanTable& spans, Span span, Span fallback) {
  span = faultmark::tok::location(span);
  if (span == faultmark::tok::call_site || span >= spans.size()) span = fallback;
  const faultmark::lex::Position p = spans[span].start;
  return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

// Reports every `compile_error! { "..." }` of the output, with or without its `::core::` path
// (an error placed on a user's token has none); returns how many there were.
int report_errors(const TokenStream& output, const std::string& file, const faultmark::lex::SpanTable& spans,
                  Span fallback) {
  int count = 0;
  const Token* t = output.begin();
  const Token* end = output.end();
  for (; t != end; ++t) {
    if (end - t < 5) break;
    if (!(t[0].is_ident("compile_error") && t[1].is_punct('!') && t[2].is_open(Delimiter::Brace) && t[3].is_literal() &&
          t[4].is_close())) {
      continue;
    }
    const bool qualified = t - output.begin() >= 5 && t[-5].is_punct(':') && t[-4].is_punct(':') &&
                           t[-3].is_ident("core") && t[-2].is_punct(':') && t[-1].is_punct(':');
    const Span at = qualified ? t[-5].span : t[0].span;
    std::cerr << position(file, spans, at, fallback) << ": error: " << literal_value(t[3]) << "\n";
    ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------------------------

struct Options {
  bool spans = false;
  faultmark::Options derive;
  std::vector<std::string> files;
};

// Reads `file` whole ("-": standard input); on failure `reason` says why.
bool read_all(const std::string& file, std::string& source, std::string& reason) {
  std::ostringstream buffer;
  if (file == "-") {
    buffer << std::cin.rdbuf();
    if (std::cin.bad()) {
      reason = "read error";
      return false;
    }
    source = buffer.str();
    return true;
  }
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    reason = (ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)).message();
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    reason = std::make_error_code(std::errc::is_a_directory).message();
    return false;
  }
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // The streams do not promise errno, but every library in use leaves the system's reason there.
    reason = errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
    return false;
  }
  buffer << in.rdbuf();
  if (in.bad()) {
    reason = "read error";
    return false;
  }
  source = buffer.str();
  return true;
}

// "LINE:COL" of a span of the file.
std::string line_col(const faultmark::lex::SpanTable& spans, Span span) {
  span = faultmark::tok::location(span);
  if (span >= spans.size()) return "?";
  const faultmark::lex::Position p = spans[span].start;
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

void report_note(const std::string& file, const faultmark::lex::SpanTable& spans, const Note& n) {
  std::cerr << position(file, spans, n.span, n.span);
  const std::string other_at = line_col(spans, n.other_at);
  switch (n.verdict) {
    case Verdict::Ours:
      std::cerr << ": note: `" << n.path << "` expanded as faultmark's derive, imported at "
                << line_col(spans, n.ours_at) << "; if `" << n.target << "` (imported at " << other_at
                << ") is a derive macro, that one is used instead\n";
      break;
    case Verdict::Other:
      if (n.target.empty()) {
        std::cerr << ": note: not expanded: `" << n.path << "` is not faultmark's derive\n";
      } else {
        std::cerr << ": note: not expanded: `" << n.path << "` names `" << n.target << "` here\n";
      }
      break;
    case Verdict::Unknown:
      std::cerr << ": warning: not expanded: cannot tell whether `" << n.path << "` is faultmark's derive: ";
      if (n.target.empty()) {
        std::cerr << "a path of this crate may re-export it or another derive\n";
      } else if (n.ours_at != faultmark::tok::call_site) {
        std::cerr << "it is `" << n.target << "` (imported at " << other_at
                  << ") if that is a derive macro, else what the glob import at " << line_col(spans, n.ours_at)
                  << " brings\n";
      } else {
        std::cerr << "it names `" << n.target << "` (imported at " << other_at
                  << "), which may re-export it or another derive\n";
      }
      break;
    case Verdict::None: break;
  }
}

// How a file went, from best to worst: the exit status is that of the worst file.
enum class Outcome {
  Clean,      // every derive of faultmark's expanded without error
  Undecided,  // no error, but a derive whose owner the file cannot show was left out
  Failed,     // unreadable, unlexable, or a compile error of the derive
};

// Expands one file.
Outcome expand_file(const std::string& file, const Options& options, std::string& out) {
  const std::string name = file == "-" ? "<stdin>" : file;
  std::string source;
  std::string reason;
  if (!read_all(file, source, reason)) {
    std::cerr << name << ": error: cannot read file: " << reason << "\n";
    return Outcome::Failed;
  }
  faultmark::lex::SpanTable spans;
  faultmark::Result<TokenStream> lexed = faultmark::lex::lex(source, spans);
  if (!lexed) {
    for (const faultmark::syn::Message& m : lexed.error().messages) {
      std::cerr << position(name, spans, m.start, m.start) << ": error: " << m.text.c_str() << "\n";
    }
    return Outcome::Failed;
  }
  Found found;
  find_items(lexed->begin(), lexed->end(), nullptr, 0, found);
  Outcome outcome = Outcome::Clean;
  for (const Note& note : found.notes) {
    report_note(name, spans, note);
    if (note.verdict == Verdict::Unknown) outcome = Outcome::Undecided;
  }
  for (const Item& item : found.items) {
    const TokenStream output = faultmark::derive_error(item.tokens, options.derive);
    if (options.spans) {
      out += faultmark::lex::dump(output.range(), spans);
    } else {
      Printer printer(out);
      printer.print(output.range());
    }
    out.push_back('\n');
    if (report_errors(output, name, spans, item.derive_span) != 0) outcome = Outcome::Failed;
  }
  return outcome;
}

constexpr const char* usage_line = "usage: faultmark-expand [--spans] [--no-provide] [--] [FILE...]\n";

constexpr const char* help_text = R"(
Prints what #[derive(Error)] writes for each struct and enum of the Rust source files that
derives it (standard input when no FILE is given, or for `-`), as Rust source.

Options:
  --spans       print every token on a line of its own with its line:col-line:col span
  --no-provide  expand as for a compiler without error_generic_member_access (no `provide`)
  -h, --help    print this help and exit
  --            take every argument after it as a FILE

The derive is found as the compiler finds it, through the `use` declarations of each scope:
`faultmark::Error`, or a name imported from faultmark (`use faultmark::Error as E;`,
`use faultmark::{Error}`, `use faultmark::*;`, `use faultmark as f;` with `f::Error`,
`#[macro_use] extern crate faultmark;`). Derives live in the macro namespace, types and traits
in the type namespace: an import of faultmark's `Error` decides whatever else imports `Error`
(`use anyhow::Error;`, `use serde::de::Error;`); a note says so where such an import stands
closer (in an inner block, or beside a glob) and would win if it were a derive macro. A bare
`Error` that nothing imports is taken to be faultmark's. A derive named like it that is another crate's is noted on standard error and
left out; one this file cannot tell (a path of this crate such as `crate::prelude::Error`, or
another crate's import before a glob) is warned about and left out. Macro definitions are not
searched.

Compile errors of the derive are printed to standard error as FILE:LINE:COL: error: MESSAGE.
Exit status: 0 when every file was read and each derive of faultmark's expanded without error,
1 when a file cannot be read or lexed or the derive reports an error, 2 when the command line is
wrong, 3 when nothing failed but a derive was left out because the file cannot tell whose it is.
)";

int usage_error(std::string_view message) {
  std::cerr << "faultmark-expand: " << message << "\n" << usage_line << "Try 'faultmark-expand --help'.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--spans") {
      options.spans = true;
    } else if (arg == "--no-provide") {
      options.derive.provide = false;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << usage_line << help_text;
      return 0;
    } else {
      return usage_error("unknown option '" + std::string(arg) + "'");
    }
  }
  if (options.files.empty()) options.files.emplace_back("-");
  Outcome worst = Outcome::Clean;
  std::string out;
  for (const std::string& file : options.files) {
    const Outcome outcome = expand_file(file, options, out);
    if (outcome > worst) worst = outcome;
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
  switch (worst) {
    case Outcome::Clean: return 0;
    case Outcome::Failed: return 1;
    case Outcome::Undecided: return 3;
  }
  return 1;
}
