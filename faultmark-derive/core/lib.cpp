// The derive entry and its C ABI.
//
// The C entry is the only place where the core meets foreign code, so it is where every failure
// of our own (a broken invariant, an allocation failure, anything thrown) is caught and turned
// into a compile error at the call site: the core runs inside the compiler, and an exception
// escaping through `extern "C"` would abort it. The input records are checked before they are
// trusted, since the token layer relies on the group links being exact.
//
// Everything made during a call goes to one arena, opened at the entry; the answer is a stream
// owned, with that arena, by a heap block that the bridge frees. The records point into the
// arena, so nothing is copied twice. When even the error report cannot be built
// (memory exhausted twice over), the answer has no owner, which the bridge reports itself.
#include "lib.hpp"

#include <cstring>
// <new> defines std::bad_alloc and so its base, std::exception, which is all this file needs of
// <exception>: that header costs this unit more than the rest of its standard headers.
#include <new>
#ifdef FAULTMARK_TEST_HOOKS
#include <cstdlib>
#endif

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

Vec<fm_token> to_records(const tok::TokenStream& stream) {
  // Sized first and then filled through a pointer: this runs once per output token, without an
  // optimiser, where an append per record costs two calls.
  Vec<fm_token> records;
  records.resize(stream.tokens.size(), fm_token{});
  fm_token* record = records.data();
  for (const tok::Token& t : stream.tokens) {
    // The bridge makes Rust strings of these texts without looking again.
    if (!valid_utf8(t.text)) throw InternalError{"output text is not UTF-8"};
    *record++ = to_record(t);
  }
  return records;
}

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
  tok::TokenStream stream;
  Vec<fm_token> records;
  Arena arena;  // where the two above live
};

constexpr std::uint8_t kind_count = static_cast<std::uint8_t>(tok::Kind::Close) + 1;
constexpr std::uint8_t delimiter_count = static_cast<std::uint8_t>(tok::Delimiter::None) + 1;

[[noreturn]] void broken(const char* what) { throw InternalError{what}; }

// Copies the records into a stream, checking the shape that the rest of the core takes for
// granted: known kinds and delimiters, and every Open linked to its own Close and back.
tok::TokenStream to_stream(const fm_token* input, std::size_t len) {
  if (len > 0 && input == nullptr) broken("null input records");
  if (len > UINT32_MAX) broken("input too large");
  tok::TokenStream stream;
  stream.tokens.reserve(len);
  Vec<std::size_t> open;
  for (std::size_t i = 0; i < len; ++i) {
    const fm_token& r = input[i];
    if (r.kind >= kind_count) broken("unknown token kind in the input");
    if (r.len > 0 && r.text == nullptr) broken("null token text in the input");
    // Input spans are plain table entries; the bits above them belong to generated tokens.
    if (tok::location(r.span) != r.span || tok::location(r.span_open) != r.span_open) {
      broken("span index out of range in the input");
    }
    tok::Token t = from_record(r);
    switch (t.kind) {
      case tok::Kind::Open:
        if (r.flag >= delimiter_count) broken("unknown delimiter in the input");
        if (r.link == 0 || r.link >= len - i) broken("group link out of range in the input");
        open.push_back(i);
        break;
      case tok::Kind::Close:
        if (open.empty() || r.link != i - open.back() || input[open.back()].link != r.link ||
            input[open.back()].flag != r.flag) {
          broken("unmatched group in the input");
        }
        open.pop_back();
        break;
      case tok::Kind::Literal:
        if (r.flag != static_cast<std::uint8_t>(tok::LitOrigin::Input)) {
          broken("input literal of a generated origin");
        }
        break;
      case tok::Kind::Ident:
      case tok::Kind::Punct:
        break;
    }
    stream.tokens.push_back(move(t));
  }
  if (!open.empty()) broken("unclosed group in the input");
  return stream;
}

// The answer handed to the bridge: the call's arena, which holds the stream, its records and
// their texts, moves into the owner, so all of them live exactly as long as the owner. The
// records are made first: after the move nothing may be allocated for the answer.
void publish(tok::TokenStream stream, Arena& arena, fm_output* out) {
  Vec<fm_token> records = to_records(stream);
  Owner* owner = new Owner{move(stream), move(records), move(arena)};
  out->tokens = owner->records.data();
  out->len = owner->records.size();
  out->owner = owner;
}

// Test-only, and compiled only into builds made for tests (FAULTMARK_TEST_HOOKS): there
// `FAULTMARK_INJECT_FAILURE` names a failure to raise here, so that the tests can check that
// every road out of the core ends in the compile error below; the bridge reads the same
// variable for its own kind, "panic". A user's build never looks at the environment.
#ifdef FAULTMARK_TEST_HOOKS
struct InjectedException : std::exception {
  const char* what() const noexcept override { return "injected exception"; }
};
#endif

void inject_failure() {
#ifdef FAULTMARK_TEST_HOOKS
  const char* kind = std::getenv("FAULTMARK_INJECT_FAILURE");
  if (kind == nullptr) return;
  if (std::strcmp(kind, "bad_alloc") == 0) throw std::bad_alloc();
  if (std::strcmp(kind, "internal") == 0) throw InternalError{"injected internal error"};
  if (std::strcmp(kind, "exception") == 0) throw InjectedException();
  if (std::strcmp(kind, "unknown") == 0) throw 0;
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

void fm_derive_error(const fm_token* input, std::size_t len, std::uint32_t flags,
                     fm_output* out) {
  using namespace faultmark;
  if (out == nullptr) return;
  out->tokens = nullptr;
  out->len = 0;
  out->owner = nullptr;
  // Everything this call makes lives here; the answer takes the arena with it.
  Arena arena;
  ArenaScope scope(arena);
  try {
    Options options;
    options.provide = (flags & FM_PROVIDE) != 0;
    tok::TokenStream stream = to_stream(input, len);
    inject_failure();
    publish(derive_error(stream, options), arena, out);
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

void fm_output_free(fm_output* out) {
  if (out == nullptr) return;
  delete static_cast<faultmark::Owner*>(out->owner);
  out->tokens = nullptr;
  out->len = 0;
  out->owner = nullptr;
}

}
