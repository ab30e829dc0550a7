// Whatever tokens arrive, the derive answers with an expansion or a compile error and the
// process survives: the inputs the fuzzers found, and inputs of extreme depth and size.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/arena.hpp"
#include "lexer/lexer.hpp"
#include "lib.hpp"
#include "support/fixture.hpp"
#include "support/huge_inputs.hpp"
#include "syntax/ty.hpp"

namespace {

namespace fm = faultmark;
namespace tok = faultmark::tok;

// The C entry's answer, printed, with ` @ call site` when every token carries the call site's
// span; the answer is freed.
std::string c_answer(const faultmark::Vec<fm_token>& records, std::uint32_t flags = 0) {
  fm_output out{};
  fm_derive_error(records.data(), records.size(), flags, &out);
  tok::TokenStream stream;
  bool at_call_site = true;
  for (std::size_t i = 0; i < out.len; ++i) {
    stream.tokens.push_back(fm::from_record(out.tokens[i]));
    at_call_site = at_call_site && out.tokens[i].span == tok::call_site && out.tokens[i].span_open == tok::call_site;
  }
  const bool owned = out.owner != nullptr;
  fm_output_free(&out);
  if (!owned) return "no answer";
  return std::string(tok::to_text(stream)) + (at_call_site ? " @ call site" : "");
}

std::string internal_error(const char* what) {
  return std::string(":: core :: compile_error ! { \"internal error in derive(Error): ") + what + "\" } @ call site";
}

// "message @ start-span end-span" of the first message.
std::string first_error(const fm::Error& error, const fm::lex::SpanTable& spans) {
  if (error.messages.empty()) return "no message";
  const fm::syn::Message& m = error.messages.front();
  return std::string(m.text) + " @ " + std::string(spans.format(m.start)) + " " + std::string(spans.format(m.end));
}

// ---- Inputs the fuzzers found ----

// The compiler never hands over a raw lifetime it refuses to make (`'r#super` would need
// `Ident::new_raw("super")`, which panics), so the lexer that stands in for it refuses it too.
TEST(FuzzFound, RawLifetimeOfAPathKeywordDoesNotLex) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"'r#super", "`super` cannot be a raw lifetime @ 1:1-1:9 1:1-1:9"},
      {"x<'r#self>", "`self` cannot be a raw lifetime @ 1:3-1:10 1:3-1:10"},
      {"'r#Self", "`Self` cannot be a raw lifetime @ 1:1-1:8 1:1-1:8"},
      {"'r#crate", "`crate` cannot be a raw lifetime @ 1:1-1:9 1:1-1:9"},
      {"'r#_", "`_` cannot be a raw lifetime @ 1:1-1:5 1:1-1:5"},
  };
  for (const Case& c : cases) {
    fm::lex::SpanTable spans;
    auto lexed = fm::lex::lex(c.source, spans);
    ASSERT_FALSE(lexed.ok()) << c.source;
    EXPECT_EQ(first_error(lexed.error(), spans), c.error) << c.source;
  }
  fm::lex::SpanTable spans;
  auto lexed = fm::lex::lex("'r#fn 'r#a", spans);
  ASSERT_TRUE(lexed.ok());
  EXPECT_EQ(compact(*lexed), "pj:' id:r#fn pj:' id:r#a");
}

// After `'r#` a Unicode space (here U+0085) starts no name: the lexer made a raw lifetime with
// an empty name of it, which no compiler could hand over. It is the lifetime `'r`, then `#`.
TEST(FuzzFound, RawLifetimePrefixBeforeAUnicodeSpaceIsNoRawLifetime) {
  fm::lex::SpanTable spans;
  auto lexed = fm::lex::lex("'r#\u0085f", spans);
  ASSERT_TRUE(lexed.ok()) << first_error(lexed.error(), spans);
  EXPECT_EQ(compact(*lexed), "pj:' id:r p:# id:f");
}

// A group that opens with one delimiter and closes with another is no tree at all; the
// printing of types (which bounds are compared by) reads the closing delimiter's own kind.
TEST(FuzzFound, RecordsClosingAGroupWithAnotherDelimiterAreRefused) {
  const Fixture f = lex_fixture("#[error(\"x\")] struct S(u8);");
  faultmark::Vec<fm_token> records = fm::to_records(f.tokens);
  // # [ error ( "x" ) ] struct S ( u8 ) ;
  // 0 1 2     3 4   5 6 7      8 9 10 11 12
  ASSERT_EQ(records[11].kind, static_cast<std::uint8_t>(tok::Kind::Close));
  records[11].flag = static_cast<std::uint8_t>(tok::Delimiter::Bracket);
  EXPECT_EQ(c_answer(records), internal_error("unmatched group in the input"));
}

// ---- The boundary ----

// Whatever fails inside the core ends as one compile error at the call site. The failures are
// injected where the C entry has its input in hand, through the test-only variable that the
// entry reads; each kind is a different road out of the core.
TEST(Boundary, EveryFailureInsideTheCoreBecomesOneCompileErrorAtTheCallSite) {
  struct Case {
    const char* kind;
    const char* what;
  };
  const Case cases[] = {
      {"bad_alloc", "out of memory"},
      {"internal", "injected internal error"},
      {"exception", "injected exception"},
      {"unknown", "unexpected exception"},
  };
  const Fixture f = lex_fixture("#[error(\"x\")] struct S(u8);");
  const faultmark::Vec<fm_token> records = fm::to_records(f.tokens);
  for (const Case& c : cases) {
    ASSERT_EQ(setenv("FAULTMARK_INJECT_FAILURE", c.kind, 1), 0);
    EXPECT_EQ(c_answer(records), internal_error(c.what)) << c.kind;
    EXPECT_EQ(c_answer(records, FM_PROVIDE), internal_error(c.what)) << c.kind;
  }
  // Kinds the core does not know (the bridge's own "panic" among them) inject nothing.
  ASSERT_EQ(setenv("FAULTMARK_INJECT_FAILURE", "panic", 1), 0);
  EXPECT_EQ(c_answer(records).find("internal error"), std::string::npos);
  ASSERT_EQ(unsetenv("FAULTMARK_INJECT_FAILURE"), 0);
  EXPECT_EQ(c_answer(records).find("internal error"), std::string::npos);
}

// ---- Deep and huge inputs ----

std::size_t count(const std::string& text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// The deepest group nesting of a stream.
std::size_t depth_of(const tok::TokenStream& s) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (const tok::Token& t : s.tokens) {
    if (t.is_open()) deepest = std::max(deepest, ++depth);
    if (t.is_close()) --depth;
  }
  return deepest;
}

struct Derived {
  Fixture fixture;
  std::string text;  // the printed output
  tok::TokenStream out;

  bool expanded() const { return text.find("compile_error") == std::string::npos; }
  // "message @ span" of the output's compile error, or "expanded".
  std::string error() const {
    if (expanded()) return "expanded";
    const tok::Token* literal = nullptr;
    for (const tok::Token& t : out.tokens) {
      if (t.is_literal()) {
        literal = &t;
        break;
      }
    }
    const tok::Token& start = out.tokens.front();
    return std::string(literal ? literal->text : "?") + " @ " + fixture.span(start.span) + " " +
           fixture.span(literal ? literal->span : 0);
  }
};

Derived derive_source(const std::string& source) {
  Derived d{lex_fixture(source), {}, {}};
  d.out = fm::derive_error(d.fixture.tokens);
  d.text = tok::to_text(d.out);
  return d;
}

// The fixture with `u8` in the field's type wrapped in `n` invisible groups, as macro fragments
// forwarded through n macros would arrive.
Derived derive_invisible_nesting(std::size_t n) {
  Derived d{lex_fixture("#[error(\"x\")] struct S { f: u8 }"), {}, {}};
  tok::TokenStream& in = d.fixture.tokens;
  std::size_t at = 0;
  while (!in.tokens[at].is_ident("u8")) ++at;
  const tok::Token u8 = in.tokens[at];
  tok::TokenStream rebuilt;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < in.tokens.size(); ++i) {
    const tok::Token& t = in.tokens[i];
    if (i == at) {
      std::vector<std::size_t> groups;
      for (std::size_t k = 0; k < n; ++k) groups.push_back(rebuilt.open(tok::Delimiter::None, u8.span));
      rebuilt.push(u8);
      while (!groups.empty()) {
        rebuilt.close(groups.back());
        groups.pop_back();
      }
    } else if (t.is_open()) {
      open.push_back(rebuilt.open(t.delimiter(), t.span, t.span_open));
    } else if (t.is_close()) {
      rebuilt.close(open.back(), t.span);
      open.pop_back();
    } else {
      rebuilt.push(t);
    }
  }
  in = std::move(rebuilt);
  d.out = fm::derive_error(in);
  d.text = tok::to_text(d.out);
  return d;
}

TEST(DeepInput, MessageArgumentNested100000GroupsExpands) {
  const Derived d = derive_source(huge::message_argument_nesting(100000));
  ASSERT_TRUE(d.expanded()) << d.error();
  // The argument is copied into `write!` whole.
  EXPECT_GE(depth_of(d.out), 100000u);
  EXPECT_NE(d.text.find(huge::nest("( ", "x", " )", 3)), std::string::npos);
}

TEST(DeepInput, ForeignAttributeNested100000GroupsIsSkipped) {
  const Derived d = derive_source(huge::foreign_attribute_nesting(100000));
  EXPECT_TRUE(d.expanded()) << d.error();
}

TEST(DeepInput, MessageNested100000GroupsIsAnErrorAtItsFirstGroup) {
  const Derived d = derive_source("#[error" + huge::nest("(", "\"x\"", ")", 100000) + "] struct S;");
  EXPECT_EQ(d.error(), "expected string literal or `transparent` @ 1:9-1:10 1:9-1:10");
}

// Each form of type nesting: how many levels of the type grammar's depth one written level
// costs, and where the first type too deep starts: `back` characters before the level that
// reaches the depth limit (a tuple's or a map's first element is a level deeper than the
// group that holds it).
struct Nesting {
  const char* open;
  const char* close;
  unsigned depth_per_level;
  unsigned back;
};

constexpr Nesting nestings[] = {
    {"(", ")", 1, 0},
    {"(u8, ", ")", 1, 4},
    {"[", "; 4]", 1, 0},
    {"[", "]", 1, 0},
    {"&", "", 1, 0},
    {"&'a mut ", "", 1, 0},
    {"*const ", "", 1, 0},
    {"Option<", ">", 1, 0},
    {"std::collections::HashMap<u8, ", ">", 1, 4},
    {"<", " as Tr>::A", 1, 0},
    {"Tr<A = ", ">", 1, 4},  // `A` is read as a type before the `=` shows what it is
    {"fn() -> ", "", 1, 0},
    {"fn(", ")", 1, 0},
    {"Box<dyn Fn(", ")>", 2, 0},
    {"Box<dyn Fn() -> ", ">", 2, 0},
    {"impl Tr<", ">", 1, 0},
    {"dyn for<'a> Tr<", "> + Send", 1, 0},
};

TEST(DeepInput, FieldTypeNestedPastTheDepthLimitIsAnErrorAtTheFirstTypeTooDeep) {
  for (const Nesting& n : nestings) {
    const std::size_t levels = fm::syn::max_depth / n.depth_per_level;
    const Derived deepest = derive_source(huge::field_type_nesting(n.open, n.close, levels - 1));
    EXPECT_TRUE(deepest.expanded()) << n.open << ": " << deepest.error();
    const std::size_t column = std::string_view("    f: ").size() + 1 + levels * std::strlen(n.open) - n.back;
    const std::string at = " @ 3:" + std::to_string(column) + "-";
    for (std::size_t written : {levels, std::size_t{100000}}) {
      const std::string message = derive_source(huge::field_type_nesting(n.open, n.close, written)).error();
      EXPECT_EQ(message.substr(0, message.find(" @ ") + at.size()), "type nesting is too deep" + at)
          << n.open << " x" << written << ": " << message;
    }
  }
}

// Paints and scans a thread's stack without the address sanitizer's view of it: frames left
// by an unwound exception may still be marked as redzones.
[[gnu::no_sanitize_address]] void paint(unsigned char* stack, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) stack[i] = 0xA5;
}

[[gnu::no_sanitize_address]] std::size_t untouched(const unsigned char* stack, std::size_t size) {
  std::size_t i = 0;
  while (i < size && stack[i] == 0xA5) ++i;
  return i;
}

// Runs `f` on a thread of its own with a painted stack of `size` bytes (8 MiB by default: what
// the compiler gives the thread that runs macros) above a guard page; returns how many bytes of
// the stack were touched. An overflow hits the guard page instead of the heap.
template <class F>
std::size_t stack_used(F f, std::size_t size = std::size_t{8} << 20) {
  struct Job {
    F* f;
    static void* run(void* job) {
      (*static_cast<Job*>(job)->f)();
      return nullptr;
    }
  } job{&f};
  const std::size_t guard = 1 << 16;
  void* memory = mmap(nullptr, guard + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return size;
  mprotect(memory, guard, PROT_NONE);
  auto* stack = static_cast<unsigned char*>(memory) + guard;
  paint(stack, size);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, size);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, &Job::run, &job) == 0;
  if (started) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  const std::size_t used = started ? size - untouched(stack, size) : size;
  munmap(memory, guard + size);
  return used;
}

#ifdef FAULTMARK_ADDRESS_SANITIZER
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// The depth limit is what keeps the stack bounded, so it must sit well below what the compiler's
// thread holds: every form of nesting, at the deepest depth accepted and far past it, through
// the whole derive (parse, the walks over the type, validation of a source field's lifetimes,
// generation, destruction of the nested nodes). A plain build stays under 1.5 MiB of the 8; the
// address sanitizer's redzones make every frame larger.
TEST(DeepInput, TypesAtTheDepthLimitStayWellWithinTheCompilersStack) {
  const std::size_t budget = address_sanitizer ? std::size_t{6} << 20 : std::size_t{3} << 19;
  std::size_t deepest = 0;
  for (const Nesting& n : nestings) {
    const std::size_t levels = fm::syn::max_depth / n.depth_per_level;
    for (std::size_t written : {levels - 1, std::size_t{100000}}) {
      const Fixture f = lex_fixture("#[error(\"{f}\")]\nstruct S<'a, T> {\n    #[source]\n    f: " +
                                    huge::nest(n.open, "&'a T", n.close, written) + ",\n}\n");
      bool answered = false;
      const std::size_t used = stack_used([&] { answered = !fm::derive_error(f.tokens).empty(); });
      EXPECT_TRUE(answered) << n.open;
      EXPECT_LT(used, budget) << n.open << " x" << written;
      deepest = std::max(deepest, used);
    }
  }
  const Fixture small = lex_fixture("#[error(\"{x}\")] struct S { x: u8 }");
  const std::size_t baseline = stack_used([&] { (void)fm::derive_error(small.tokens); });
  RecordProperty("deepest_stack_bytes", std::to_string(deepest));
  RecordProperty("small_input_stack_bytes", std::to_string(baseline));
}

TEST(DeepInput, InvisibleGroupsInAFieldTypeAreLookedThroughAtAnyDepth) {
  // The cursor steps into invisible groups in a loop: they are no level of the type grammar.
  EXPECT_TRUE(derive_invisible_nesting(fm::syn::max_depth).expanded());
  const Derived deep = derive_invisible_nesting(100000);
  EXPECT_TRUE(deep.expanded()) << deep.error();
}

TEST(HugeInput, EnumOf100000VariantsExpands) {
  const Derived d = derive_source(huge::enum_variants(100000));
  ASSERT_TRUE(d.expanded()) << d.error();
  // One arm per variant in `fmt`; in `source`, one per variant with a source (a third of them)
  // and one for all the others.
  EXPECT_EQ(count(d.text, "=>"), 100000u + 33333u + 1u);
  EXPECT_NE(d.text.find("E :: C99998 { code } => :: core :: write !"), std::string::npos);
}

TEST(HugeInput, StructOf100000FieldsExpands) {
  const Derived d = derive_source(huge::struct_fields(100000));
  ASSERT_TRUE(d.expanded()) << d.error();
  EXPECT_NE(d.text.find("\"{f0} {f99999}\" , f0 = f0 , f99999 = f99999 )"), std::string::npos);
  EXPECT_NE(d.text.find("faultmark :: __private :: source ( & self . f99999 ) . faultmark_source ( )"),
            std::string::npos);
}

TEST(HugeInput, MessageOf100000PlaceholdersExpands) {
  const Derived d = derive_source(huge::message_placeholders(100000));
  ASSERT_TRUE(d.expanded()) << d.error();
  // Each of the ten fields becomes one named argument, however often and with whatever trait it is
  // named: none of them is a path, so its Display is its value too.
  EXPECT_EQ(count(d.text, "faultmark_display"), 0u);
  EXPECT_EQ(count(d.text, "__f3"), 0u);
  EXPECT_EQ(count(d.text, "f3 = f3 ,"), 1u);
  EXPECT_EQ(count(d.text, "{f3:#?}"), 1000u);
}

// A placeholder's trait comes from the character before the next `}`, however far away it is:
// in `{a:{b}` that is the `b` of `{b}` (Binary). The rewrite must find it without searching the
// rest of the message again for every placeholder (a message of unclosed placeholders made that
// quadratic); what it finds stays the same.
TEST(HugeInput, PlaceholdersReadTheNextClosingBraceWhereverItIs) {
  const Derived d = derive_source("#[error(\"{a:{b}{a:?}\")] struct S<A, B> { a: A, b: B }");
  ASSERT_TRUE(d.expanded()) << d.error();
  EXPECT_NE(d.text.find("where A : :: core :: fmt :: Debug + :: core :: fmt :: Binary , "
                        "B : :: core :: fmt :: Display {"),
            std::string::npos)
      << d.text;
  EXPECT_NE(d.text.find("\"{a:{b}{a:?}\" , a = a , b = b )"), std::string::npos) << d.text;

  const Derived unclosed = derive_source("#[error(\"" + huge::repeat("{f0", 100000) + "}\")] struct S<T> { f0: T }");
  ASSERT_TRUE(unclosed.expanded()) << unclosed.error();
  EXPECT_EQ(count(unclosed.text, "f0 = f0"), 1u);
  EXPECT_NE(unclosed.text.find("where T : :: core :: fmt :: Display {"), std::string::npos);
}

TEST(HugeInput, TenThousandGenericParametersExpand) {
  const Derived d = derive_source(huge::generic_parameters(10000));
  ASSERT_TRUE(d.expanded()) << d.error();
  EXPECT_NE(d.text.find("impl < 'a , T0 , T1 ,"), std::string::npos);
  EXPECT_NE(d.text.find("T9999 , const N : usize > :: core :: fmt :: Display for S < 'a , T0 ,"), std::string::npos);
  // One inferred bound per parameter, after the type's own predicate.
  EXPECT_NE(d.text.find("where T0 : 'a , T0 : :: core :: fmt :: Display , T1 : :: core :: fmt :: Display"),
            std::string::npos);
  EXPECT_EQ(count(d.text, ": :: core :: fmt :: Display ,"), 9999u);
}

TEST(HugeInput, AttributeOfAMillionTokensExpands) {
  const Derived d = derive_source(huge::attribute_tokens(1000000));
  ASSERT_GE(d.fixture.tokens.size(), 1000000u);
  ASSERT_TRUE(d.expanded()) << d.error();
  // Every shorthand is rewritten: the arguments come out as long as they went in.
  EXPECT_EQ(count(d.text, "+ x * 2"), 200000u);
  EXPECT_EQ(d.text.find(". x"), std::string::npos);
}

}  // namespace
