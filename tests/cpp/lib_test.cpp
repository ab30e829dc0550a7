// The derive entry and its C ABI: what the bridge sees. The records are made from lexed fixtures
// as the bridge makes them from the compiler's tokens (the conversion's field layout is pinned
// by hand first), and the answer is read back the way the bridge reads it, so a fault in the
// copying, the ownership or the checking of records shows here without a compiler.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/xid.hpp"
#include "lib.hpp"
#include "support/expand_fixture.hpp"
#include "support/vec_erase.hpp"

namespace {

namespace tok = faultmark::tok;

// Calls the C entry and copies its answer into a stream, then frees the answer.
struct Answer {
  tok::TokenStream stream;
  bool owned = false;
};

Answer call(const fm_token* records, std::size_t len, std::uint32_t flags = 0) {
  fm_output out{};
  fm_derive_error(records, len, flags, &out);
  Answer answer;
  answer.owned = out.owner != nullptr;
  for (std::size_t i = 0; i < out.len; ++i) {
    answer.stream.tokens.push_back(faultmark::from_record(out.tokens[i]));
  }
  fm_output_free(&out);
  EXPECT_EQ(out.owner, nullptr);
  EXPECT_EQ(out.tokens, nullptr);
  return answer;
}

Answer call(const faultmark::Vec<fm_token>& records, std::uint32_t flags = 0) {
  return call(records.data(), records.size(), flags);
}

std::string internal_error(const std::string& what) {
  return canon_rust("::core::compile_error! { \"internal error in derive(Error): " + what + "\" }");
}

bool all_at_call_site(const tok::TokenStream& s) {
  for (const tok::Token& t : s.tokens) {
    if (t.span != tok::call_site || t.span_open != tok::call_site) return false;
  }
  return true;
}

// The record layout is the contract with the bridge, so every field is checked by hand here
// rather than through the conversion the other tests use.
TEST(Records, CarryEveryFieldOfTheTokenBothWays) {
  tok::Token t;
  t.kind = tok::Kind::Close;
  t.flag = 2;
  t.span = 7;
  t.span_open = 5;
  t.link = 3;
  t.text = "}";
  const fm_token r = faultmark::to_record(t);
  EXPECT_EQ(r.kind, static_cast<std::uint8_t>(tok::Kind::Close));
  EXPECT_EQ(r.flag, 2u);
  EXPECT_EQ(r.span, 7u);
  EXPECT_EQ(r.span_open, 5u);
  EXPECT_EQ(r.link, 3u);
  EXPECT_EQ(r.text, t.text.data());
  EXPECT_EQ(r.len, 1u);

  const tok::Token back = faultmark::from_record(r);
  EXPECT_EQ(back.kind, t.kind);
  EXPECT_EQ(back.flag, t.flag);
  EXPECT_EQ(back.span, t.span);
  EXPECT_EQ(back.span_open, t.span_open);
  EXPECT_EQ(back.link, t.link);
  EXPECT_EQ(back.text, "}");
  EXPECT_NE(back.text.data(), r.text);  // copied, not shared

  const fm_token empty{static_cast<std::uint8_t>(tok::Kind::Open), 0, 1, 1, 2, nullptr, 0};
  EXPECT_EQ(faultmark::from_record(empty).text, "");

  const Fixture f = lex_fixture("a (b)");
  const faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  ASSERT_EQ(records.size(), f.tokens.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].span, f.tokens.tokens[i].span) << i;
    EXPECT_EQ(records[i].text, f.tokens.tokens[i].text.data()) << i;
  }
}

// The bridge turns output texts into Rust strings unchecked, so the records must hold UTF-8
// exactly as Rust defines it, and anything else must stop in the core.
TEST(Records, OnlyRustUtf8TextsBecomeRecords) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"caf\xC3\xA9", true},        // é
      {"\xE2\x82\xAC", true},       // €
      {"\xF0\x9D\x84\x9E", true},   // U+1D11E
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\x80", false},              // a lone continuation byte
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x80\xAF", false},      // overlong '/'
      {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"ok\xE2\x82", false},    // cut short at the end
      {"\xE2\x28\xA1", false},  // a non-continuation in the middle
      // ASCII is told apart in one pass before any decoding: long texts, and what follows it.
      {"0123456789abcdef", true},
      {"0123456789abcdef\xC3\xA9", true},
      {"0123456789abcde\xC3\xA9x", true},
      {"abcdefg\x80", false},
      {"abcdefgh\x80", false},
      {"0123456789abcdef\xED\xA0\x80", false},             // a surrogate after ASCII
      {"0123456789abcdefghijklmnopqrstu\xE2\x82", false},  // cut short after ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(faultmark::valid_utf8(c.text), c.valid);
    tok::TokenStream s;
    s.push_ident("x", 0);
    s.push_string(c.text, 0);
    if (c.valid) {
      EXPECT_EQ(faultmark::to_records(s).size(), 2u);
    } else {
      EXPECT_THROW(faultmark::to_records(s), faultmark::syn::InternalError);
    }
  }
}

TEST(Entry, CEntryAnswersExactlyWhatTheDeriveGives) {
  const char* inputs[] = {
      "#[error(\"cannot read {path}\")] struct ReadError { path: String, #[source] io: Io }\n",
      "enum E<T> where T: Clone { #[error(\"a {0}\")] A(T), #[error(transparent)] B(Box<u8>) }\n",
      "#[error] struct Bare;\n",
      "#[error(\"x\")]\nunion U { a: u8 }\n",
  };
  // With and without the flag, which the transparent variant's `provide` tells apart.
  for (const bool provide : {false, true}) {
    faultmark::Options options;
    options.provide = provide;
    for (const char* source : inputs) {
      SCOPED_TRACE(provide ? "with provide" : "without provide");
      const Fixture f = lex_fixture(source);
      const tok::TokenStream expected = faultmark::derive_error(f.tokens, options);
      const Answer answer = call(faultmark::to_records(f.tokens), provide ? std::uint32_t{FM_PROVIDE} : 0u);
      ASSERT_TRUE(answer.owned) << source;
      EXPECT_EQ(canon(answer.stream), canon(expected)) << source;
      // Spans and links come back untouched, so the bridge can place every token.
      ASSERT_EQ(answer.stream.size(), expected.size()) << source;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(answer.stream.tokens[i].span, expected.tokens[i].span) << source << " token " << i;
        EXPECT_EQ(answer.stream.tokens[i].link, expected.tokens[i].link) << source << " token " << i;
        EXPECT_EQ(answer.stream.tokens[i].flag, expected.tokens[i].flag) << source << " token " << i;
      }
    }
  }
}

// The bridge frees its input records (and the texts they point at) before it reads the answer,
// and reads the answer until it frees it: every answer text must live in the answer's store.
TEST(Entry, AnswerTextsOutliveTheInputAndDieWithTheAnswer) {
  const Fixture f = lex_fixture(
      "#[error(\"cannot read {path}: {0}\", .code)]\n"
      "enum ReadError { #[error(\"{path}\")] Open { path: String, #[from] io: Io }, Other(u8) }\n");
  const std::string expected = canon(faultmark::derive_error(f.tokens));

  std::vector<std::string> texts;
  faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  texts.reserve(records.size());
  for (fm_token& r : records) {
    texts.emplace_back(r.text, r.len);
    r.text = texts.back().data();
  }
  fm_output out{};
  fm_derive_error(records.data(), records.size(), 0, &out);
  for (std::string& t : texts) t.assign(t.size(), '#');  // what freed memory may hold
  records.clear();

  tok::TokenStream answer;
  for (std::size_t i = 0; i < out.len; ++i) {
    tok::Token t = faultmark::from_record(out.tokens[i]);
    t.text = std::string_view(out.tokens[i].text, out.tokens[i].len);  // read in place
    answer.tokens.push_back(t);
  }
  EXPECT_EQ(canon(answer), expected);
  fm_output_free(&out);
}

TEST(Entry, ParseFailureGivesOnlyTheSyntaxError) {
  const Fixture f = lex_fixture("fn not_an_item() {}\n");
  const std::string out = canon(faultmark::derive_error(f.tokens));
  EXPECT_EQ(out.rfind(canon_rust("compile_error!"), 0), 0u) << out;
  EXPECT_EQ(out.find("impl"), std::string::npos) << out;
}

TEST(Entry, EmptyInputIsASyntaxErrorNotACrash) {
  const Answer answer = call(nullptr, 0);
  ASSERT_TRUE(answer.owned);
  EXPECT_EQ(canon(answer.stream).rfind(canon_rust("::core::compile_error!"), 0), 0u);
}

TEST(Entry, ProvideFlagReachesTheGenerators) {
  const Fixture f = lex_fixture(
      "#[error(\"x\")]\n"
      "struct E { backtrace: std::backtrace::Backtrace }\n");
  const faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  const std::string with = canon(call(records, FM_PROVIDE).stream);
  const std::string without = canon(call(records, 0).stream);
  EXPECT_NE(with.find("fn provide"), std::string::npos) << with;
  EXPECT_EQ(without.find("fn provide"), std::string::npos) << without;
}

// Records that break the token layer's invariants. The core must not read them as tokens; each
// gives the internal-error report at the call site.
TEST(Entry, MalformedRecordsBecomeAnInternalErrorAtTheCallSite) {
  const Fixture f = lex_fixture("#[error(\"x\")] struct S(u8);\n");
  const faultmark::Vec<fm_token> good = faultmark::to_records(f.tokens);
  // Records: # [ error ( "x" ) ] struct S ( u8 ) ;
  //          0 1 2     3 4   5 6 7      8 9 10 11 12
  ASSERT_EQ(good[9].kind, static_cast<std::uint8_t>(tok::Kind::Open));
  ASSERT_EQ(good[11].kind, static_cast<std::uint8_t>(tok::Kind::Close));
  ASSERT_EQ(good[4].kind, static_cast<std::uint8_t>(tok::Kind::Literal));

  struct Case {
    const char* name;
    void (*mutate)(faultmark::Vec<fm_token>&);
    const char* message;
  };
  const Case cases[] = {
      {"unknown kind", [](faultmark::Vec<fm_token>& r) { r[8].kind = 9; }, "unknown token kind in the input"},
      {"unknown delimiter", [](faultmark::Vec<fm_token>& r) { r[9].flag = 7; }, "unknown delimiter in the input"},
      {"open link past the end", [](faultmark::Vec<fm_token>& r) { r[9].link = 1000; },
       "group link out of range in the input"},
      {"open link of zero", [](faultmark::Vec<fm_token>& r) { r[9].link = 0; }, "group link out of range in the input"},
      {"open linked to a non-close", [](faultmark::Vec<fm_token>& r) { r[9].link = 1; },
       "unmatched group in the input"},
      {"close linked to the wrong open", [](faultmark::Vec<fm_token>& r) { r[11].link = 1; },
       "unmatched group in the input"},
      {"close without open", [](faultmark::Vec<fm_token>& r) { r.insert(r.begin(), r[11]); },
       "unmatched group in the input"},
      {"open without close", [](faultmark::Vec<fm_token>& r) { erase(r, r.begin() + 11); },
       "unclosed group in the input"},
      {"input literal of a generated origin",
       [](faultmark::Vec<fm_token>& r) { r[4].flag = static_cast<std::uint8_t>(tok::LitOrigin::String); },
       "input literal of a generated origin"},
      {"null text with a length", [](faultmark::Vec<fm_token>& r) { r[8].text = nullptr; },
       "null token text in the input"},
      // The bits above a table entry are the output's way to say how a token resolves.
      {"span resolved at the call site", [](faultmark::Vec<fm_token>& r) { r[8].span |= tok::resolve_at_call_site; },
       "span index out of range in the input"},
      {"opening span resolved at the mixed site",
       [](faultmark::Vec<fm_token>& r) { r[9].span_open |= tok::resolve_at_mixed_site; },
       "span index out of range in the input"},
  };
  for (const Case& c : cases) {
    faultmark::Vec<fm_token> records = good;
    c.mutate(records);
    const Answer answer = call(records);
    ASSERT_TRUE(answer.owned) << c.name;
    EXPECT_EQ(canon(answer.stream), internal_error(c.message)) << c.name;
    EXPECT_TRUE(all_at_call_site(answer.stream)) << c.name;
  }
}

// Every field of every kind is checked against the contract (abi.h) before the core reads a
// token: each record below breaks one field in a way the compiler never would, and each must be
// refused with its own message rather than read (a punctuation record without its character
// reached `text[0]` in the type parser).
TEST(Entry, EveryFieldOfEveryRecordIsCheckedBeforeItIsRead) {
  const Fixture f = lex_fixture("#[error(\"x\")] struct S(u8);\n");
  const faultmark::Vec<fm_token> good = faultmark::to_records(f.tokens);
  // Records: # [ error ( "x" ) ] struct S ( u8 ) ;
  //          0 1 2     3 4   5 6 7      8 9 10 11 12
  ASSERT_EQ(good.size(), 13u);
  ASSERT_EQ(good[0].kind, FM_KIND_PUNCT);
  ASSERT_EQ(good[4].kind, FM_KIND_LITERAL);
  ASSERT_EQ(good[8].kind, FM_KIND_IDENT);
  ASSERT_EQ(good[9].kind, FM_KIND_OPEN);
  ASSERT_EQ(good[11].kind, FM_KIND_CLOSE);
  ASSERT_TRUE(call(good).owned);
  EXPECT_EQ(canon(call(good).stream).find("internal error"), std::string::npos);

  using Records = faultmark::Vec<fm_token>;
  struct Case {
    const char* name;
    void (*mutate)(Records&);
    const char* message;
  };
  const Case cases[] = {
      // Identifiers.
      {"identifier without text", [](Records& r) { r[8].len = 0; }, "identifier without a name in the input"},
      {"identifier without text or pointer",
       [](Records& r) {
         r[8].len = 0;
         r[8].text = nullptr;
       },
       "identifier without a name in the input"},
      {"identifier flag", [](Records& r) { r[8].flag = FM_IDENT_RAW + 1; }, "unknown identifier flag in the input"},
      {"identifier text not UTF-8",
       [](Records& r) {
         r[8].text = "stru\xC3";
         r[8].len = 5;
       },
       "token text is not UTF-8 in the input"},
      {"identifier with a link", [](Records& r) { r[8].link = 1; },
       "link on a token that is no group or literal in the input"},
      {"identifier with an opening span", [](Records& r) { r[8].span_open = 1; },
       "opening span on a token that is no group in the input"},
      // Punctuation.
      {"punctuation without its character", [](Records& r) { r[12].len = 0; },
       "punctuation of other than one character in the input"},
      {"punctuation without character or pointer",
       [](Records& r) {
         r[12].len = 0;
         r[12].text = nullptr;
       },
       "punctuation of other than one character in the input"},
      {"punctuation of two characters",
       [](Records& r) {
         r[12].text = "::";
         r[12].len = 2;
       },
       "punctuation of other than one character in the input"},
      {"punctuation of a non-ASCII character",
       [](Records& r) {
         r[12].text = "\xC3\xA9";
         r[12].len = 2;
       },
       "punctuation of other than one character in the input"},
      {"punctuation of a letter", [](Records& r) { r[12].text = "a"; }, "unknown punctuation character in the input"},
      {"punctuation of a delimiter", [](Records& r) { r[12].text = "("; },
       "unknown punctuation character in the input"},
      {"punctuation of a NUL", [](Records& r) { r[12].text = "\0"; }, "unknown punctuation character in the input"},
      {"spacing", [](Records& r) { r[0].flag = FM_SPACING_JOINT + 1; }, "unknown spacing in the input"},
      {"punctuation with a link", [](Records& r) { r[0].link = 2; },
       "link on a token that is no group or literal in the input"},
      // Literals: the handle names one of the bridge's literals, of which there is one here.
      {"literal handle past the literals", [](Records& r) { r[4].link = 1; },
       "literal handle out of range in the input"},
      {"literal handle at the top", [](Records& r) { r[4].link = UINT32_MAX; },
       "literal handle out of range in the input"},
      {"literal text not UTF-8",
       [](Records& r) {
         r[4].text = "\"\xFF\"";
         r[4].len = 3;
       },
       "token text is not UTF-8 in the input"},
      {"literal with an opening span", [](Records& r) { r[4].span_open = 3; },
       "opening span on a token that is no group in the input"},
      {"literal of an unknown origin", [](Records& r) { r[4].flag = 200; }, "input literal of a generated origin"},
      // Groups.
      {"open with a text",
       [](Records& r) {
         r[9].text = "(";
         r[9].len = 1;
       },
       "group token with a text in the input"},
      {"close with a text",
       [](Records& r) {
         r[11].text = ")";
         r[11].len = 1;
       },
       "group token with a text in the input"},
      {"close with an opening span", [](Records& r) { r[11].span_open = 10; },
       "opening span on a token that is no group in the input"},
      {"close span resolved at the mixed site", [](Records& r) { r[11].span |= FM_SPAN_RESOLVE_AT_MIXED_SITE; },
       "span index out of range in the input"},
      {"close of another delimiter", [](Records& r) { r[11].flag = FM_DELIMITER_BRACE; },
       "unmatched group in the input"},
      {"delimiter past the last", [](Records& r) { r[9].flag = FM_DELIMITER_NONE + 1; },
       "unknown delimiter in the input"},
      {"open linked past the end by one", [](Records& r) { r[9].link = 4; }, "group link out of range in the input"},
      {"kind past the last", [](Records& r) { r[8].kind = FM_KIND_CLOSE + 1; }, "unknown token kind in the input"},
  };
  for (const Case& c : cases) {
    Records records = good;
    c.mutate(records);
    const Answer answer = call(records);
    ASSERT_TRUE(answer.owned) << c.name;
    EXPECT_EQ(canon(answer.stream), internal_error(c.message)) << c.name;
    EXPECT_TRUE(all_at_call_site(answer.stream)) << c.name;
  }
}

// What the token fuzzer found (input `|\x03E`): in a field's type, the quote of a lifetime with
// its length set to 0, which the type parser read as a punctuation character all the same.
TEST(Entry, PunctuationWithoutItsCharacterFromTheFuzzerIsRefused) {
  const Fixture f = lex_fixture("struct S { #[source] a: 'static }");
  faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  // struct S { # [ source ] a : ' static }
  // 0      1 2 3 4 5      6 7 8 9 10     11
  ASSERT_EQ(records.size(), 12u);
  ASSERT_EQ(records[9].kind, FM_KIND_PUNCT);
  records[9].len = 0;
  const Answer answer = call(records);
  ASSERT_TRUE(answer.owned);
  EXPECT_EQ(canon(answer.stream), internal_error("punctuation of other than one character in the input"));
}

// The bridge numbers the input literals 0, 1, 2, ...; the lexer of the tests leaves them all 0.
// Either is in range; a handle one past the literals is not.
TEST(Entry, LiteralHandlesNameTheInputsLiterals) {
  const Fixture f = lex_fixture("#[error(\"{0} {1}\", 1, 2)] struct S(u8, u8);\n");
  faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  std::vector<fm_token*> literals;
  for (fm_token& r : records) {
    if (r.kind == FM_KIND_LITERAL) literals.push_back(&r);
  }
  ASSERT_EQ(literals.size(), 3u);
  EXPECT_EQ(canon(call(records).stream).find("internal error"), std::string::npos);
  for (std::size_t i = 0; i < literals.size(); ++i) literals[i]->link = static_cast<std::uint32_t>(i);
  EXPECT_EQ(canon(call(records).stream).find("internal error"), std::string::npos);
  literals[0]->link = 3;
  EXPECT_EQ(canon(call(records).stream), internal_error("literal handle out of range in the input"));
}

// When even the report of a failure cannot be made (memory exhausted twice over, injected), the
// answer is empty and has no owner, which the bridge reports itself; freeing it is harmless.
TEST(Entry, NoOwnerWhenNotEvenTheReportCanBeMade) {
  const Fixture f = lex_fixture("#[error(\"x\")] struct S(u8);\n");
  const faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  ASSERT_EQ(setenv("FAULTMARK_INJECT_FAILURE", "no_owner", 1), 0);
  fm_output out{};
  fm_derive_error(records.data(), records.size(), 0, &out);
  ASSERT_EQ(unsetenv("FAULTMARK_INJECT_FAILURE"), 0);
  EXPECT_EQ(out.owner, nullptr);
  EXPECT_EQ(out.tokens, nullptr);
  EXPECT_EQ(out.len, 0u);
  fm_output_free(&out);
  EXPECT_TRUE(call(records).owned);
}

TEST(Entry, NullRecordsWithALengthAreRejected) {
  const Answer answer = call(nullptr, 3);
  EXPECT_EQ(canon(answer.stream), internal_error("null input records"));
}

TEST(Entry, NullOutputIsIgnoredAndFreeingTwiceIsHarmless) {
  const Fixture f = lex_fixture("struct S;\n");
  const faultmark::Vec<fm_token> records = faultmark::to_records(f.tokens);
  fm_derive_error(records.data(), records.size(), 0, nullptr);
  fm_output out{};
  fm_derive_error(records.data(), records.size(), 0, &out);
  fm_output_free(&out);
  fm_output_free(&out);
  fm_output_free(nullptr);
  EXPECT_EQ(out.owner, nullptr);
}

}  // namespace
