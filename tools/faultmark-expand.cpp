// faultmark-expand: shows what the derive generates for the items of a Rust source file.
//
//     faultmark-expand [--spans] [--no-provide] [FILE...]      (standard input without a file)
//
// The source is lexed by our own lexer, every item carrying a `#[derive(...)]` that names
// `Error` (bare or as a path ending in `Error`) is handed to the derive as the compiler would
// hand it over (that derive attribute removed, every other attribute kept), and only the
// expansion is printed, item after item: as readable Rust source, or with `--spans` one token a
// line with its span. Each compile error the derive produced is also reported on standard error
// as `FILE:LINE:COL: error: MESSAGE`, and the exit status is then 1.
//
// The printer is deliberately small: it knows enough of Rust's layout to make generated impls
// readable (blocks on their own lines, paths and calls tight), not to reproduce a formatter.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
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
// Finding the derived items.

struct Item {
  TokenStream tokens;  // the item as the derive receives it
  Span derive_span;    // the `Error` in the derive list: where call-site errors are reported
};

bool is_attribute_start(const Token* t, const Token* end) {
  return t->is_punct('#') && t + 1 != end && (t + 1)->is_open(Delimiter::Bracket);
}

// The `Error` token when the attribute `#[...]` is a derive naming it, else nullptr.
const Token* derived_error(const Token* hash) {
  const Token* bracket = hash + 1;
  const Token* t = bracket + 1;
  const Token* end = bracket + bracket->link;
  if (t == end || !t->is_ident("derive")) return nullptr;
  ++t;
  if (t == end || !t->is_open(Delimiter::Parenthesis)) return nullptr;
  const Token* list_end = t + t->link;
  const Token* last_ident = nullptr;
  bool is_path = true;
  for (const Token* p = t + 1;; p = faultmark::tok::next_tree(p)) {
    if (p == list_end || p->is_punct(',')) {
      if (is_path && last_ident != nullptr && last_ident->is_ident("Error")) return last_ident;
      if (p == list_end) return nullptr;
      last_ident = nullptr;
      is_path = true;
      continue;
    }
    if (p->is_ident()) {
      last_ident = p;
    } else if (!p->is_punct(':')) {
      is_path = false;
    }
  }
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

constexpr int max_nesting = 256;

void find_items(const Token* begin, const Token* end, int depth, std::vector<Item>& items) {
  std::vector<const Token*> attrs;  // the `#` of each attribute before the current position
  const Token* t = begin;
  while (t != end) {
    if (is_attribute_start(t, end)) {
      attrs.push_back(t);
      t = faultmark::tok::next_tree(t + 1);
      continue;
    }
    if (const Token* keyword = item_keyword(t, end)) {
      const Token* stop = item_end(keyword, end);
      const Token* derive = nullptr;
      const Token* derive_attr = nullptr;
      for (const Token* a : attrs) {
        if (const Token* e = derived_error(a)) {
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
        items.push_back(std::move(item));
      } else if (depth < max_nesting) {
        // Items can nest nowhere inside a type, but a non-derived item's body is searched like
        // any other brace group for uniformity.
        for (const Token* p = keyword; p != stop; p = faultmark::tok::next_tree(p)) {
          if (p->is_open(Delimiter::Brace)) find_items(p + 1, p + p->link, depth + 1, items);
        }
      }
      attrs.clear();
      t = stop;
      continue;
    }
    attrs.clear();
    if (t->is_open(Delimiter::Brace) && depth < max_nesting) {
      find_items(t + 1, t + t->link, depth + 1, items);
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
  if (open->link == 1) return false;  // `{}`
  if (expect_block || after_arrow) return true;
  const Token* end = open + open->link;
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
    if (t->is_punct('.')) return !(prev_->is_literal() || prev_->is_close() || is_path_ident(*prev_) ||
                                   prev_->is_punct('?'));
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
        const bool attr_line = prev_ != nullptr && prev_->is_punct('#') && level.block &&
                               (prev2_ == nullptr || !prev2_->is_punct('!'));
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

std::string position(const std::string& file, const faultmark::lex::SpanTable& spans, Span span,
                     Span fallback) {
  span = faultmark::tok::location(span);
  if (span == faultmark::tok::call_site || span >= spans.size()) span = fallback;
  const faultmark::lex::Position p = spans[span].start;
  return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

// Reports every `::core::compile_error! { "..." }` of the output; returns how many there were.
int report_errors(const TokenStream& output, const std::string& file,
                  const faultmark::lex::SpanTable& spans, Span fallback) {
  int count = 0;
  const Token* t = output.begin();
  const Token* end = output.end();
  for (; t != end; ++t) {
    if (end - t < 10) break;
    if (!(t[0].is_punct(':') && t[1].is_punct(':') && t[2].is_ident("core") && t[3].is_punct(':') &&
          t[4].is_punct(':') && t[5].is_ident("compile_error") && t[6].is_punct('!') &&
          t[7].is_open(Delimiter::Brace) && t[8].is_literal() && t[9].is_close())) {
      continue;
    }
    std::cerr << position(file, spans, t[0].span, fallback) << ": error: " << literal_value(t[8]) << "\n";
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

bool read_all(const std::string& file, std::string& source) {
  std::ostringstream buffer;
  if (file == "-") {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    buffer << in.rdbuf();
  }
  source = buffer.str();
  return true;
}

// Expands one file; returns whether it had no error.
bool expand_file(const std::string& file, const Options& options, std::string& out) {
  const std::string name = file == "-" ? "<stdin>" : file;
  std::string source;
  if (!read_all(file, source)) {
    std::cerr << name << ": error: cannot read file\n";
    return false;
  }
  faultmark::lex::SpanTable spans;
  faultmark::Result<TokenStream> lexed = faultmark::lex::lex(source, spans);
  if (!lexed) {
    for (const faultmark::syn::Message& m : lexed.error().messages) {
      std::cerr << position(name, spans, m.start, m.start) << ": error: " << m.text << "\n";
    }
    return false;
  }
  std::vector<Item> items;
  find_items(lexed->begin(), lexed->end(), 0, items);
  bool clean = true;
  for (const Item& item : items) {
    const TokenStream output = faultmark::derive_error(item.tokens, options.derive);
    if (options.spans) {
      out += faultmark::lex::dump(output.range(), spans);
    } else {
      Printer printer(out);
      printer.print(output.range());
    }
    out.push_back('\n');
    if (report_errors(output, name, spans, item.derive_span) != 0) clean = false;
  }
  return clean;
}

int usage() {
  std::cerr << "usage: faultmark-expand [--spans] [--no-provide] [FILE...]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--spans") {
      options.spans = true;
    } else if (arg == "--no-provide") {
      options.derive.provide = false;
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return usage();
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (options.files.empty()) options.files.emplace_back("-");
  bool clean = true;
  std::string out;
  for (const std::string& file : options.files) {
    if (!expand_file(file, options, out)) clean = false;
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
  return clean ? 0 : 1;
}
