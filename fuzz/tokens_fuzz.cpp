// Token trees built from the bytes, into the derive and the attribute and argument readers.
//
// Source text can only make what the lexer makes. The compiler hands over more: invisible
// groups around macro fragments, punctuation whose spacing no text would give, raw keywords,
// literals next to anything. Here every byte is an instruction (open a group of any delimiter,
// close one, push a punctuation character with either spacing, an identifier from a dictionary
// of keywords and the derive's own words, raw or not, a lifetime, a literal of any kind), and
// the trees are placed into one of a few item skeletons so that they land in the places that
// matter: attribute arguments, format arguments, field types, generics, where clauses. The C
// entry gets the same records, and once in a while a deliberately broken copy of them, which it
// must refuse with an answer rather than trust.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common.hpp"
#include "fmt/fmt.hpp"
#include "fmt/scan_expr.hpp"
#include "lexer/lexer.hpp"
#include "model/attrs.hpp"
#include "syntax/attr.hpp"
#include "syntax/ty.hpp"

namespace fm = faultmark;
namespace tok = faultmark::tok;

namespace {

// The words stay grouped as their comments say.
// clang-format off
constexpr const char* words[] = {
    // The words of the identifier test.
    "_", "abstract", "as", "async", "await", "become", "box", "break", "const", "continue", "crate", "do",
    "dyn", "else", "enum", "extern", "false", "final", "fn", "for", "if", "impl", "in", "let", "loop",
    "macro", "match", "mod", "move", "mut", "override", "priv", "pub", "ref", "return", "Self", "self",
    "static", "struct", "super", "trait", "true", "try", "type", "typeof", "unsafe", "unsized", "use",
    "virtual", "where", "while", "yield",
    // The derive's own words, and names generated code uses.
    "error", "source", "from", "backtrace", "transparent", "derive", "doc", "union", "Option", "Backtrace",
    "Box", "Error", "Debug", "Display", "Send", "Sync", "Fn", "u8", "usize", "String", "std", "core", "fmt",
    "provide", "Path", "PathBuf", "deprecated", "__formatter", "T", "U", "E", "S", "V", "a", "b", "x", "r", "_0", "_1",
    "static", "raw", "default", "safe", "auto", "macro_rules", "gen",
};
// clang-format on
constexpr std::size_t word_count = sizeof(words) / sizeof(words[0]);

constexpr char punct_chars[] = "=<>!~+-*/%^&|@.,;:#$?'";

constexpr const char* operators[] = {
    "::", "->", "=>", "..", "..=", "...", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "+=", "<<=", ">>="};

constexpr const char* string_pieces[] = {
    "{a}",    "{0}",      "{}",       "{{",           "}}",     "{a:?}",    "{:x}",
    "{0:#x}", "{r#type}", "{0.1}",    "{b:>10}",      "{x:w$}", "{source}", "{_0}",
    "{",      "}",        "\\n",      "\\u{1F600}",   "\\x41",  "\\\"",     "\\\\",
    "\\\n  ", "é",        "{r#self}", "{4294967296}", "{ a }",  " ",
};

constexpr const char* number_literals[] = {
    "0",     "1",   "42",  "4294967295", "4294967296", "18446744073709551616",
    "0x1F",  "0o7", "0b1", "1_0",        "1u8",        "1usize",
    "1i32",  "1.0", "0.1", "1e10",       "1.5f32",     "2.",
    "0.1e1", "00",  "1__",
};

bool raw_allowed(std::string_view w) { return w != "_" && w != "self" && w != "Self" && w != "super" && w != "crate"; }

class Builder {
 public:
  Builder(FuzzedDataProvider& input, tok::Span first_span) : input_(input), next_span_(first_span) {}

  tok::TokenStream build(std::size_t max_tokens) {
    while (input_.remaining_bytes() > 0 && out_.size() < max_tokens) step();
    while (!open_.empty()) close();
    return std::move(out_);
  }

  tok::Span next_span() const { return next_span_; }

 private:
  tok::Span span() { return next_span_++; }

  void step() {
    const std::uint8_t op = input_.ConsumeIntegral<std::uint8_t>();
    switch (op % 16) {
      case 0:
      case 1: {
        const tok::Span whole = span();
        open_.push_back(out_.open(static_cast<tok::Delimiter>((op >> 4) % 4), whole, span()));
        break;
      }
      case 2:
      case 3:
        if (!open_.empty()) close();
        break;
      case 4:
      case 5:
      case 6:
        out_.push_punct(punct_chars[(op >> 4) % (sizeof(punct_chars) - 1)],
                        input_.ConsumeBool() ? tok::Spacing::Joint : tok::Spacing::Alone, span());
        break;
      case 7:
        out_.push_op(operators[input_.ConsumeIntegral<std::uint8_t>() % (sizeof(operators) / sizeof(operators[0]))],
                     span());
        break;
      case 8:
      case 9:
      case 10: {
        const char* w = words[input_.ConsumeIntegralInRange<std::size_t>(0, word_count - 1)];
        out_.push_ident(w, span(), (op & 0x10) != 0 && raw_allowed(w));
        break;
      }
      case 11: {
        const std::string name = random_name();
        out_.push_ident(name, span(), (op & 0x10) != 0 && raw_allowed(name));
        break;
      }
      case 12: {
        static constexpr const char* lifetimes[] = {"a", "static", "b", "_", "workaround", "de"};
        out_.push_punct('\'', tok::Spacing::Joint, span());
        out_.push_ident(lifetimes[(op >> 4) % 6], span());
        break;
      }
      default: push_literal(op >> 4); break;
    }
  }

  void close() {
    out_.close(open_.back(), span());
    open_.pop_back();
  }

  std::string random_name() {
    std::string name;
    for (char c : input_.ConsumeRandomLengthString(12)) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9')) {
        name.push_back(c);
      }
    }
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name.insert(name.begin(), 'n');
    return name;
  }

  std::string string_body() {
    std::string body;
    const unsigned pieces = input_.ConsumeIntegralInRange<unsigned>(0, 6);
    for (unsigned i = 0; i < pieces; ++i) {
      if (input_.ConsumeBool()) {
        body += string_pieces[input_.ConsumeIntegralInRange<std::size_t>(
            0, sizeof(string_pieces) / sizeof(string_pieces[0]) - 1)];
      } else {
        for (char c : input_.ConsumeRandomLengthString(8)) {
          if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') body.push_back(c);
        }
      }
    }
    return body;
  }

  void push_literal(unsigned kind) {
    std::string text;
    switch (kind % 16) {
      case 0:
      case 1:
      case 2:
      case 3: text = "\"" + string_body() + "\""; break;
      case 4: text = "r\"" + string_body() + "\""; break;
      case 5: text = "r#\"" + string_body() + "\"#"; break;
      case 6: text = "b\"" + string_body() + "\""; break;
      case 7: text = "c\"" + string_body() + "\""; break;
      case 8: text = "'a'"; break;
      case 9: text = input_.ConsumeBool() ? "'\\u{41}'" : "b'\\n'"; break;
      case 10:
      case 11:
      case 12:
        text = number_literals[input_.ConsumeIntegralInRange<std::size_t>(
            0, sizeof(number_literals) / sizeof(number_literals[0]) - 1)];
        break;
      case 13: text = "\"" + string_body() + "\"suffix"; break;
      case 14: text = "br#\"" + string_body() + "\"#"; break;
      default:  // whatever the text, as long as it is text
        for (char c : input_.ConsumeRandomLengthString(6)) {
          if (c >= 0x20 && c < 0x7F) text.push_back(c);
        }
        break;
    }
    tok::Token t;
    t.kind = tok::Kind::Literal;
    t.span = span();
    t.text = tok::keep(text);
    out_.push(t);
  }

  FuzzedDataProvider& input_;
  tok::Span next_span_;
  tok::TokenStream out_;
  std::vector<std::size_t> open_;
};

// Items with a hole where the built trees go.
constexpr const char* skeletons[] = {
    "HOLE",
    "#[error(HOLE)] struct S { a: A, source: B }",
    "#[error(\"{a}\" HOLE)] struct S<T> { a: T, b: u8 }",
    "struct S { #[source] a: HOLE }",
    "enum E<'a, T> { #[error(\"{0}\")] V(HOLE), #[error(transparent)] W(#[from] T) }",
    "struct S<HOLE>(T);",
    "#[error(\"x\")] struct S<T> where HOLE { x: T }",
    "enum E { #[error(\"{x}\")] V { #[from] x: HOLE } }",
    "#[error(\"{}\", HOLE)] struct S(u8, #[backtrace] Backtrace);",
    "HOLE struct S;",
    "#[error(\"{0}\")] enum E { V(HOLE) = HOLE }",
};
constexpr std::size_t skeleton_count = sizeof(skeletons) / sizeof(skeletons[0]);

struct Skeleton {
  fm::lex::SpanTable spans;
  tok::TokenStream tokens;
};

const Skeleton& skeleton(std::size_t i) {
  static std::vector<Skeleton> all = [] {
    std::vector<Skeleton> out(skeleton_count);
    for (std::size_t k = 0; k < skeleton_count; ++k) {
      fm::Result<tok::TokenStream> lexed = fm::lex::lex(skeletons[k], out[k].spans);
      if (!lexed) fm::fuzz::fail("skeleton does not lex", k);
      out[k].tokens = std::move(*lexed);
    }
    return out;
  }();
  return all[i];
}

// The skeleton with each `HOLE` replaced by `trees`; groups are rebuilt so that links fit.
tok::TokenStream fill(const tok::TokenStream& skeleton, const tok::TokenStream& trees) {
  tok::TokenStream out;
  std::vector<std::size_t> open;
  for (const tok::Token& t : skeleton.tokens) {
    if (t.is_ident("HOLE")) {
      out.append(trees);
    } else if (t.is_open()) {
      open.push_back(out.open(t.delimiter(), t.span, t.span_open));
    } else if (t.is_close()) {
      out.close(open.back(), t.span);
      open.pop_back();
    } else {
      out.push(t);
    }
  }
  return out;
}

// `#` and a bracket group around `inside`.
tok::TokenStream attribute(std::string_view name, const tok::TokenStream& inside) {
  tok::TokenStream out;
  out.push_punct('#', tok::Spacing::Alone, tok::call_site);
  const std::size_t brackets = out.open(tok::Delimiter::Bracket, tok::call_site);
  if (!name.empty()) {
    out.push_ident(name, tok::call_site);
    const std::size_t parens = out.open(tok::Delimiter::Parenthesis, tok::call_site);
    out.append(inside);
    out.close(parens);
  } else {
    out.append(inside);
  }
  out.close(brackets);
  return out;
}

void read_attributes(const tok::TokenStream& trees) {
  for (std::string_view name : {std::string_view("error"), std::string_view()}) {
    const tok::TokenStream attr = attribute(name, trees);
    fm::syn::Cursor c = fm::syn::Cursor::over(attr);
    fm::Result<faultmark::Vec<fm::syn::Attribute>> parsed = fm::syn::parse_outer(c);
    if (!parsed) continue;
    fm::Attrs attrs;
    (void)fm::attr::read(attrs, *parsed);
  }
}

void read_arguments(const tok::TokenStream& trees, const fm::fuzz::InputFacts& facts) {
  for (bool begin_expr : {false, true}) {
    fm::syn::Cursor c = fm::syn::Cursor::over(trees);
    fm::Result<tok::TokenStream> rewritten = fm::parse_token_expr(c, begin_expr);
    if (rewritten) fm::fuzz::check_output(*rewritten, facts);
  }
  fm::syn::Cursor named = fm::syn::Cursor::over(trees);
  (void)fm::explicit_named_args(named);
  fm::syn::Cursor scan = fm::syn::Cursor::over(trees);
  while (!scan.eof()) {
    scan.punct(',');
    if (scan.eof() || !fm::scan_expr(scan)) break;
  }
  fm::syn::Cursor ty = fm::syn::Cursor::over(trees);
  (void)fm::syn::parse_type(ty);
}

// One record broken in a way chosen by the input.
void corrupt(faultmark::Vec<fm_token>& records, FuzzedDataProvider& input) {
  if (records.empty()) return;
  fm_token& r = records[input.ConsumeIntegralInRange<std::size_t>(0, records.size() - 1)];
  switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: r.link = input.ConsumeIntegral<std::uint32_t>(); break;
    case 1: r.kind = input.ConsumeIntegral<std::uint8_t>(); break;
    case 2: r.flag = input.ConsumeIntegral<std::uint8_t>(); break;
    case 3: r.len = 0; break;
    case 4: r.span = input.ConsumeIntegral<std::uint32_t>(); break;
    default: r.kind = static_cast<std::uint8_t>(r.kind == 3 ? 4 : 3); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t control = input.ConsumeIntegral<std::uint8_t>();
  // After the skeletons, which are made once and keep their texts in the thread's store.
  const Skeleton& frame = skeleton(control % skeleton_count);
  // One store per run, as the derive entry opens per call: texts do not pile up across runs.
  fm::Arena texts;
  fm::ArenaScope scope(texts);
  Builder builder(input, static_cast<tok::Span>(frame.spans.size()));
  tok::TokenStream trees = builder.build(8192);

  tok::TokenStream item = fill(frame.tokens, trees);
  const fm::fuzz::InputFacts facts = fm::fuzz::number_literals(item, builder.next_span());
  fm::fuzz::InputFacts tree_facts = fm::fuzz::number_literals(trees, builder.next_span());

  fm::Options options;
  options.provide = (control & 0x80) != 0;
  fm::fuzz::check_output(fm::derive_error(item, options), facts);
  faultmark::Vec<fm_token> records = fm::to_records(item);
  fm::fuzz::check_c_entry(records, options.provide ? FM_PROVIDE : 0, facts);
  if (control & 0x40) {
    FuzzedDataProvider tail(data, size > 16 ? 16 : size);
    corrupt(records, tail);
    fm::fuzz::check_c_entry_survives(records, 0);
  }

  read_attributes(trees);
  read_arguments(trees, tree_facts);
  return 0;
}
