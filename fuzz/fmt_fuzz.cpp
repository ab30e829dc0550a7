// Format strings and argument lists straight into the format-string layer.
//
// Going through the whole derive, a format string must first survive being a string literal and
// the attribute reader; here the string and the arguments reach the shorthand rewrite, the
// named-argument reader and the expression scanner directly, against a field list chosen by the
// input (named fields, raw ones, or tuple fields). The bytes are: one shape byte for the fields,
// the format string up to a backslash (libFuzzer's random-length string encoding), and the rest
// lexed as the argument tokens.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common.hpp"
#include "fmt/fmt.hpp"
#include "fmt/scan_expr.hpp"
#include "lexer/lexer.hpp"

namespace fm = faultmark;
namespace tok = faultmark::tok;

namespace {

// Invalid bytes become `?`: a format string reaches the rewrite as a decoded literal, always UTF-8.
std::string as_utf8(const std::string& bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = len != 0 && i + len <= bytes.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (ok) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// Named fields from a small set (keywords among them, raw; `_0` like a tuple binding), or
// tuple fields.
faultmark::Vec<fm::Field> fields_of(std::uint8_t shape) {
  static const char* const names[] = {"a", "b", "source", "type", "x", "_0", "match", "r"};
  faultmark::Vec<fm::Field> fields;
  if (shape & 1) {
    for (unsigned i = 0; i < 8; ++i) {
      if (!(shape & (2u << (i % 7)))) continue;
      fm::Field f;
      f.member.named = true;
      f.member.ident.kind = tok::Kind::Ident;
      f.member.ident.text = names[i];
      f.member.ident.set_raw(i == 3 || i == 6);  // `r#type`, `r#match`
      fields.push_back(std::move(f));
    }
  } else {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(shape >> 1) % 12; ++i) {
      fm::Field f;
      f.member.index = i;
      fields.push_back(std::move(f));
    }
  }
  return fields;
}

// Steps over the arguments one expression at a time, as the named-argument reader does.
void scan_all(tok::Range args) {
  fm::syn::Cursor c = fm::syn::Cursor::over(args);
  while (!c.eof()) {
    c.punct(',');
    const tok::Token* before = c.position();
    if (c.eof() || !fm::scan_expr(c)) return;
    if (c.position() == before && !c.eof() && !c.token()->is_punct(',')) {
      fm::fuzz::fail("scan_expr succeeded without consuming an expression", 0);
    }
  }
}

// The named arguments are listed once each, and the lookup the shorthand rewrite relies on
// finds every one of them.
void check_named(const fm::FmtArguments& args) {
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < args.named.size(); ++i) {
    const fm::Str& name = args.named[i];
    if (!seen.insert(std::string_view(name.data(), name.size())).second) {
      fm::fuzz::fail("a named argument listed twice", i);
    }
    if (!args.contains(name)) fm::fuzz::fail("a listed named argument is not found", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // One store per run, as the derive entry opens per call: texts do not pile up across runs.
  fm::Arena texts;
  fm::ArenaScope scope(texts);
  const std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  const bool begin_expr = (shape & 0x80) != 0;
  const std::string fmt = as_utf8(input.ConsumeRandomLengthString(1 << 16));
  const std::string rest = input.ConsumeRemainingBytesAsString();

  fm::lex::SpanTable spans;
  fm::Result<tok::TokenStream> lexed = fm::lex::lex(rest, spans);
  if (!lexed) return 0;
  tok::TokenStream& args = *lexed;
  const fm::fuzz::InputFacts facts = fm::fuzz::number_literals(args, spans.size());

  {
    fm::syn::Cursor c = fm::syn::Cursor::over(args);
    const fm::FmtArguments named = fm::explicit_named_args(c);
    if (!c.eof()) fm::fuzz::fail("explicit_named_args left arguments unread", 0);
    if (named.listed && named.named_positions.size() != named.named.size()) {
      fm::fuzz::fail("a listed name without its argument", named.named.size());
    }
    check_named(named);
  }
  scan_all(args.range());

  fm::syn::Cursor c = fm::syn::Cursor::over(args);
  fm::Vec<fm::Shorthand> shorthands;
  fm::Result<tok::TokenStream> rewritten = fm::parse_token_expr(c, begin_expr, &shorthands);
  if (!rewritten) return 0;
  if (!c.eof()) fm::fuzz::fail("parse_token_expr left tokens unread", 0);
  fm::fuzz::check_output(*rewritten, facts);

  fm::Display display;
  tok::TokenStream literal;
  literal.push_string(fmt, tok::call_site);
  display.fmt = literal.tokens.front();
  display.fmt_value = fmt;
  display.args = std::move(*rewritten);
  display.shorthands = std::move(shorthands);
  display.requires_fmt_machinery = !display.args.empty();
  const faultmark::Vec<fm::Field> fields = fields_of(shape);
  // Whatever it finds, the check leaves the message to the rewrite as it was.
  const fm::Status checked = fm::check_message(display, fields, "S");
  if (!checked && checked.error().messages.size() != 1) fm::fuzz::fail("a message check gave no one message", 0);
  fm::expand_shorthand(display, fields);

  tok::TokenStream out;
  display.to_tokens(out);
  fm::fuzz::check_output(out, facts);
  display.implied_bounds.for_each([&](std::size_t field, fm::Trait) {
    if (field >= fields.size()) fm::fuzz::fail("bound implied on a field that does not exist", field);
  });
  return 0;
}
