// The derive entry and its C ABI.
//
// The C entry is the only place where the core meets foreign code, so it is where every failure
// of our own (a broken invariant, an allocation failure, anything thrown) is caught and turned
// into a compile error at the call site: the core runs inside the compiler, and an exception
// escaping through `extern "C"` would abort it. The input records are checked before they are
// trusted, every field of every record against the contract of abi.h, since the token layer
// relies on it (the group links being exact, a punctuation record holding its character).
//
// Everything made during a call goes to one arena, opened at the entry; the answer is a stream
// owned, with that arena, by a heap block that the bridge frees. The records point into the
// arena, so nothing is copied twice. When even the error report cannot be built
// (memory exhausted twice over), the answer has no owner, which the bridge reports itself.
#include "lib.hpp"

#include <cstddef>
#include <cstring>
// <new> defines std::bad_alloc and so its base, std::exception, which is all this file needs of
// <exception>: that header costs this unit more than the rest of its standard headers.
#include <new>
#ifdef FAULTMARK_TEST_HOOKS
#include <cstdlib>
#endif

#include "abi.h"
#include "base/str.hpp"
#include "base/vec.hpp"
#include "base/xid.hpp"

namespace faultmark {

tok::TokenStream derive_error(const tok::TokenStream& input, const Options& options) {
  Result<syn::DeriveInput> parsed = syn::parse_derive_input(input);
  if (!parsed) {
    // No parsed type to name, so no placeholder impls: only the syntax layer's own message.
    tok::TokenStream out;
    compile_errors(parsed.error(), out);
    return out;
  }
  return derive(*parsed, options);
}

namespace {

// Checks what the bridge takes on trust in the records of `stream`, which are its tokens (the
// static asserts below): that a view's two fields, which no static assert can see, are in the
// record's order, and that every text of an identifier or a literal is UTF-8, since the bridge
// makes Rust strings of them without looking again (a punctuation record's one byte it checks
// itself, and a group's text it never reads). This runs over every output token, without an
// optimiser: nearly every text is ASCII, skipped over here without a call.
void check_records(const tok::TokenStream& stream) {
  const std::size_t n = stream.tokens.size();
  if (n == 0) return;
  fm_token first;
  std::memcpy(static_cast<void*>(&first), static_cast<const void*>(stream.tokens.data()), sizeof first);
  if (first.text != stream.tokens[0].text.data() || first.len != stream.tokens[0].text.size()) {
    throw InternalError{"records do not mirror tokens"};
  }
  for (const tok::Token *t = stream.tokens.data(), *end = t + n; t != end; ++t) {
    if (t->kind != tok::Kind::Ident && t->kind != tok::Kind::Literal) continue;
    const unsigned char* c = reinterpret_cast<const unsigned char*>(t->text.data());
    const unsigned char* const text_end = c + t->text.size();
    while (c != text_end && *c < 0x80) ++c;
    if (c != text_end && !valid_utf8(t->text)) throw InternalError{"output text is not UTF-8"};
  }
}

}  // namespace

Vec<fm_token> to_records(const tok::TokenStream& stream) {
  check_records(stream);
  // A token and its record have one layout, so the records are the tokens copied in one block.
  Vec<fm_token> records;
  const std::size_t n = stream.tokens.size();
  if (n == 0) return records;
  records.resize(n, fm_token{});
  std::memcpy(static_cast<void*>(records.data()), static_cast<const void*>(stream.tokens.data()), n * sizeof(fm_token));
  return records;
}

// The record mirrors the token field for field (the static asserts below), so this conversion
// and `to_record` copy `flag` and `link` as they are rather than through the per-kind accessors:
// what they hold for the record's kind is checked where the input's records are read
// (`field_fault`, `read_input`).
tok::Token from_record(const fm_token& record) {
  tok::Token t;
  t.kind = static_cast<tok::Kind>(record.kind);
  t.flag = record.flag;
  t.span = record.span;
  t.span_open = record.span_open;
  t.link = record.link;
  if (record.len > 0) t.text = tok::keep(StrView(record.text, record.len));
  return t;
}

namespace {

struct Owner {
  tok::TokenStream stream;  // its tokens are the records handed out
  Arena arena;              // where the stream lives
};

// The header's values are the token layer's, so that a record and a token convert by copying
// their fields, and its records have the layout that it states, which the bridge mirrors.
static_assert(FM_KIND_IDENT == int(tok::Kind::Ident) && FM_KIND_PUNCT == int(tok::Kind::Punct) &&
                  FM_KIND_LITERAL == int(tok::Kind::Literal) && FM_KIND_OPEN == int(tok::Kind::Open) &&
                  FM_KIND_CLOSE == int(tok::Kind::Close),
              "record kinds");
static_assert(FM_SPACING_ALONE == int(tok::Spacing::Alone) && FM_SPACING_JOINT == int(tok::Spacing::Joint), "spacings");
static_assert(FM_ORIGIN_INPUT == int(tok::LitOrigin::Input) && FM_ORIGIN_STRING == int(tok::LitOrigin::String) &&
                  FM_ORIGIN_INTEGER == int(tok::LitOrigin::Integer),
              "literal origins");
static_assert(FM_DELIMITER_PARENTHESIS == int(tok::Delimiter::Parenthesis) &&
                  FM_DELIMITER_BRACE == int(tok::Delimiter::Brace) &&
                  FM_DELIMITER_BRACKET == int(tok::Delimiter::Bracket) &&
                  FM_DELIMITER_NONE == int(tok::Delimiter::None),
              "delimiters");
static_assert(FM_SPAN_CALL_SITE == tok::call_site && FM_SPAN_RESOLVE_AT_CALL_SITE == tok::resolve_at_call_site &&
                  FM_SPAN_RESOLVE_AT_MIXED_SITE == tok::resolve_at_mixed_site &&
                  FM_SPAN_LOCATION_MASK == tok::location_mask,
              "span bits");
// A token is its record, field for field (`to_records` copies them as one block).
static_assert(__is_trivially_copyable(tok::Token) && sizeof(tok::Token) == sizeof(fm_token) &&
                  offsetof(tok::Token, kind) == offsetof(fm_token, kind) &&
                  offsetof(tok::Token, flag) == offsetof(fm_token, flag) &&
                  offsetof(tok::Token, span) == offsetof(fm_token, span) &&
                  offsetof(tok::Token, span_open) == offsetof(fm_token, span_open) &&
                  offsetof(tok::Token, link) == offsetof(fm_token, link) &&
                  offsetof(tok::Token, text) == offsetof(fm_token, text) && sizeof(StrView) == 2 * sizeof(void*),
              "tokens have the layout of records");
constexpr std::size_t pointer = sizeof(void*);
static_assert(sizeof(std::size_t) == pointer && alignof(const char*) == pointer && alignof(std::size_t) == pointer,
              "a pointer and a size_t share their size and alignment");
static_assert(offsetof(fm_token, kind) == 0 && offsetof(fm_token, flag) == 1 && offsetof(fm_token, span) == 4 &&
                  offsetof(fm_token, span_open) == 8 && offsetof(fm_token, link) == 12 &&
                  offsetof(fm_token, text) == 16 && offsetof(fm_token, len) == 16 + pointer,
              "fm_token field offsets");
static_assert(sizeof(fm_token) == 16 + 2 * pointer && alignof(fm_token) == pointer, "fm_token size");
static_assert(offsetof(fm_output, tokens) == 0 && offsetof(fm_output, len) == pointer &&
                  offsetof(fm_output, owner) == 2 * pointer && sizeof(fm_output) == 3 * pointer &&
                  alignof(fm_output) == pointer,
              "fm_output layout");

// What is wrong with a record's text for its kind, or nullptr (the contract is in abi.h).
const char* text_fault(const fm_token& r) {
  if (r.len > 0 && r.text == nullptr) return "null token text in the input";
  switch (r.kind) {
    case FM_KIND_IDENT:
      if (r.len == 0) return "identifier without a name in the input";
      break;
    case FM_KIND_PUNCT:
      if (r.len != 1) return "punctuation of other than one character in the input";
      return tok::is_punct_char(r.text[0]) ? nullptr : "unknown punctuation character in the input";
    case FM_KIND_OPEN:
    case FM_KIND_CLOSE: return r.len == 0 ? nullptr : "group token with a text in the input";
    default: break;
  }
  // An identifier or a literal; the answer copies input texts, which the bridge reads as `str`.
  return valid_utf8(StrView(r.text, r.len)) ? nullptr : "token text is not UTF-8 in the input";
}

// What is wrong with a record's flag, spans and link for its kind, or nullptr. `left` counts the
// records from this one to the end; a Close's link and an input literal's handle are checked
// against the records around them by `read_input`.
const char* field_fault(const fm_token& r, std::size_t left) {
  // Input spans are plain table entries; the bits above them belong to generated tokens.
  if (tok::location(r.span) != r.span || tok::location(r.span_open) != r.span_open) {
    return "span index out of range in the input";
  }
  if (r.kind != FM_KIND_OPEN && r.span_open != tok::call_site) {
    return "opening span on a token that is no group in the input";
  }
  switch (r.kind) {
    case FM_KIND_IDENT:
      if (r.flag > FM_IDENT_RAW) return "unknown identifier flag in the input";
      break;
    case FM_KIND_PUNCT:
      if (r.flag > FM_SPACING_JOINT) return "unknown spacing in the input";
      break;
    case FM_KIND_LITERAL: return r.flag == FM_ORIGIN_INPUT ? nullptr : "input literal of a generated origin";
    case FM_KIND_OPEN:
      if (r.flag > FM_DELIMITER_NONE) return "unknown delimiter in the input";
      return r.link != 0 && r.link < left ? nullptr : "group link out of range in the input";
    default: return nullptr;
  }
  return r.link == 0 ? nullptr : "link on a token that is no group or literal in the input";
}

// Copies the records into `stream`, each checked in every field before any is copied, since the
// rest of the core takes the token layer's invariants for granted (known kinds and delimiters,
// one punctuation character, every Open linked to its own Close and back). Answers the first
// fault found, or nullptr.
const char* read_input(const fm_token* input, std::size_t len, tok::TokenStream& stream) {
  if (len > 0 && input == nullptr) return "null input records";
  if (len > UINT32_MAX) return "input too large";
  Vec<std::size_t> open;
  std::size_t literals = 0;
  std::uint64_t handles = 0;  // one past the highest literal handle
  for (std::size_t i = 0; i < len; ++i) {
    const fm_token& r = input[i];
    if (r.kind > FM_KIND_CLOSE) return "unknown token kind in the input";
    if (const char* fault = text_fault(r)) return fault;
    if (const char* fault = field_fault(r, len - i)) return fault;
    if (r.kind == FM_KIND_OPEN) {
      open.push_back(i);
    } else if (r.kind == FM_KIND_CLOSE) {
      if (open.empty() || r.link != i - open.back() || input[open.back()].link != r.link ||
          input[open.back()].flag != r.flag) {
        return "unmatched group in the input";
      }
      open.pop_back();
    } else if (r.kind == FM_KIND_LITERAL) {
      ++literals;
      if (r.link >= handles) handles = std::uint64_t{r.link} + 1;
    }
  }
  if (!open.empty()) return "unclosed group in the input";
  // The bridge keeps one literal per literal record; a handle past them names none.
  if (handles > literals) return "literal handle out of range in the input";
  // All sound: the records are tokens (`to_records`), copied as one block, and then the texts,
  // which belong to the caller: a name or a literal to the arena, a punctuation character to
  // the token layer's own. Without an optimiser, this costs a fraction of a copy field by field.
  if (len == 0) return nullptr;
  stream.tokens.resize(len, tok::Token{});
  std::memcpy(static_cast<void*>(stream.tokens.data()), static_cast<const void*>(input), len * sizeof(fm_token));
  for (tok::Token *t = stream.tokens.data(), *end = t + len; t != end; ++t) {
    if (t->kind == tok::Kind::Punct) {
      t->text = tok::char_text(t->text[0]);
    } else if (t->kind == tok::Kind::Ident || t->kind == tok::Kind::Literal) {
      t->text = tok::keep(t->text);
    } else {
      t->text = StrView();
    }
  }
  return nullptr;
}

// The answer handed to the bridge: the call's arena, which holds the stream and its texts,
// moves into the owner, so both live exactly as long as the owner. The stream's tokens are
// handed out as the records themselves, which have their layout (the static asserts above): a
// copy would cost a pass over every output token, without an optimiser. They are checked
// first: after the move nothing may be allocated for the answer.
void publish(tok::TokenStream stream, Arena& arena, fm_output* out) {
  check_records(stream);
  Owner* owner = new Owner{move(stream), move(arena)};
  out->tokens = reinterpret_cast<const fm_token*>(owner->stream.tokens.data());
  out->len = owner->stream.tokens.size();
  out->owner = owner;
}

// Test-only, and compiled only into builds made for tests (FAULTMARK_TEST_HOOKS): there
// `FAULTMARK_INJECT_FAILURE` names a failure to raise here, so that the tests can check that
// every road out of the core ends in the compile error below, or a broken answer to make, so
// that they can check that the bridge refuses each kind of one; the bridge reads the same
// variable for its own kind, "panic". A user's build never looks at the environment.
#ifdef FAULTMARK_TEST_HOOKS
struct InjectedException : std::exception {
  const char* what() const noexcept override { return "injected exception"; }
};

bool injected(const char* kind) {
  const char* set = std::getenv("FAULTMARK_INJECT_FAILURE");
  return set != nullptr && std::strcmp(set, kind) == 0;
}

// `record` made a literal of this origin and handle.
void literal(tok::Token& record, std::uint8_t origin, std::uint32_t handle = 0) {
  record.kind = tok::Kind::Literal;
  record.flag = origin;
  record.link = handle;
}

// The answers that the bridge must refuse, each broken in one record. An expansion starts with
// an attribute: `#` (record 0), then the Open of its brackets (record 1).
// The records are the answer's tokens (see `publish`), broken through the fields they mirror.
struct BrokenAnswer {
  const char* kind;
  void (*breaks)(Vec<tok::Token>& records);
};
const BrokenAnswer broken_answers[] = {
    {"answer_kind", [](Vec<tok::Token>& r) { r[0].kind = static_cast<tok::Kind>(9); }},
    {"answer_punct", [](Vec<tok::Token>& r) { r[0].text = StrView(r[0].text.data(), 2); }},
    {"answer_close", [](Vec<tok::Token>& r) { r[1].kind = tok::Kind::Close; }},
    {"answer_link", [](Vec<tok::Token>& r) { r[1].link += 1; }},
    {"answer_delimiter", [](Vec<tok::Token>& r) { r[1].flag = 7; }},
    {"answer_unclosed", [](Vec<tok::Token>& r) { r.pop_back(); }},
    {"answer_origin", [](Vec<tok::Token>& r) { literal(r[0], 9); }},
    {"answer_literal", [](Vec<tok::Token>& r) { literal(r[0], FM_ORIGIN_INPUT, UINT32_MAX); }},
    {"answer_integer", [](Vec<tok::Token>& r) { literal(r[0], FM_ORIGIN_INTEGER); }},  // its text is `#`
};
#endif

void inject_failure() {
#ifdef FAULTMARK_TEST_HOOKS
  // "no_owner": memory runs out here and again for the report (see `report`).
  if (injected("bad_alloc") || injected("no_owner")) throw std::bad_alloc();
  if (injected("internal")) throw InternalError{"injected internal error"};
  if (injected("exception")) throw InjectedException();
  if (injected("unknown")) throw 0;
#endif
}

// Breaks the published answer in place, as a test asked (nothing is allocated: the arena has
// moved into the answer).
void break_answer(fm_output* out) {
#ifdef FAULTMARK_TEST_HOOKS
  if (out->owner == nullptr) return;
  Vec<tok::Token>& records = static_cast<Owner*>(out->owner)->stream.tokens;
  for (const BrokenAnswer& b : broken_answers) {
    if (!injected(b.kind) || records.size() < 2) continue;
    b.breaks(records);
    out->len = records.size();
  }
#else
  (void)out;
#endif
}

tok::TokenStream internal_error(const char* what) {
  Str text = "internal error in derive(Error): ";
  text += what;
  Error error{{Message{move(text), tok::call_site, tok::call_site}}};
  tok::TokenStream out;
  compile_errors(error, out);
  return out;
}

void report(const char* what, Arena& arena, fm_output* out) {
  try {
#ifdef FAULTMARK_TEST_HOOKS
    if (injected("no_owner")) throw std::bad_alloc();
#endif
    publish(internal_error(what), arena, out);
  } catch (...) {
    // Nothing left to say it with; an answer without an owner tells the bridge.
    out->tokens = nullptr;
    out->len = 0;
    out->owner = nullptr;
  }
}

}  // namespace

}  // namespace faultmark

extern "C" {

void fm_derive_error(const fm_token* input, std::size_t len, std::uint32_t flags, fm_output* out) noexcept {
  using namespace faultmark;
  if (out == nullptr) return;
  out->tokens = nullptr;
  out->len = 0;
  out->owner = nullptr;
  // Everything this call makes lives here; the answer takes the arena with it.
  Arena arena;
  ArenaScope scope(arena);
  // Nothing may leave through `extern "C"`: whatever is thrown becomes the report.
  try {
    tok::TokenStream stream;
    if (const char* fault = read_input(input, len, stream)) {
      report(fault, arena, out);
      return;
    }
    inject_failure();
    Options options;
    options.provide = (flags & FM_PROVIDE) != 0;
    publish(derive_error(stream, options), arena, out);
    break_answer(out);
  } catch (const InternalError& e) {
    report(e.what != nullptr ? e.what : "broken invariant", arena, out);
  } catch (const std::bad_alloc&) {
    report("out of memory", arena, out);
  } catch (const std::exception& e) {
    report(e.what(), arena, out);
  } catch (...) {
    report("unexpected exception", arena, out);
  }
}

void fm_output_free(fm_output* out) noexcept {
  if (out == nullptr) return;
  delete static_cast<faultmark::Owner*>(out->owner);
  out->tokens = nullptr;
  out->len = 0;
  out->owner = nullptr;
}
}
