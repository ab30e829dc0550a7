// The C++ expansion alone, without the compiler: how long one derive takes in the core, and how
// that time grows with the size of the input.
//
// Inputs are Rust source lexed once by our lexer, outside the timed loop, so the loop holds
// exactly what the compiler's call costs in the core: parse, model, validate, generate. The
// `abi/` cases go through the C entry with records built as the bridge builds them, which adds
// the core's half of the conversion both ways (records to stream, stream to records).
//
// Scaling families grow one dimension of the input by 10x per step (variants, fields,
// placeholders, generic parameters, argument tokens, From variants). The reporter prints the
// time ratio of every step; a linear path shows about 10x, anything clearly above is a
// quadratic path, which is a defect.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "lexer/lexer.hpp"
#include "lib.hpp"

namespace {

using faultmark::tok::TokenStream;

struct Input {
  faultmark::lex::SpanTable spans;
  TokenStream tokens;
  faultmark::Vec<fm_token> records;
};

// Lexes a fixture; a fixture that does not lex, or whose derive fails, is a broken benchmark.
const Input& lexed(const std::string& source) {
  static std::map<std::string, Input> cache;
  auto found = cache.find(source);
  if (found != cache.end()) return found->second;
  Input& in = cache[source];
  auto result = faultmark::lex::lex(source, in.spans);
  if (!result) {
    std::fprintf(stderr, "benchmark fixture does not lex: %s\n%s\n", result.error().messages.front().text.c_str(),
                 source.substr(0, 400).c_str());
    std::exit(2);
  }
  in.tokens = std::move(*result);
  TokenStream out = faultmark::derive_error(in.tokens);
  const std::string text(faultmark::tok::to_text(out));
  if (text.find("compile_error") != std::string::npos) {
    std::fprintf(stderr, "benchmark fixture fails to derive:\n%s\n", text.substr(0, 600).c_str());
    std::exit(2);
  }
  for (const auto& t : in.tokens.tokens) {
    in.records.push_back(
        fm_token{static_cast<std::uint8_t>(t.kind), t.flag, t.span, t.span_open, t.link, t.text.data(), t.text.size()});
  }
  return in;
}

void run_derive(benchmark::State& state, const std::string& source) {
  const Input& in = lexed(source);
  std::size_t out_tokens = 0;
  for (auto _ : state) {
    // An arena per derive, as the C entry opens per call.
    faultmark::Arena arena;
    faultmark::ArenaScope scope(arena);
    TokenStream out = faultmark::derive_error(in.tokens);
    out_tokens = out.size();
    benchmark::DoNotOptimize(out.tokens.data());
  }
  state.counters["in_tokens"] = static_cast<double>(in.tokens.size());
  state.counters["out_tokens"] = static_cast<double>(out_tokens);
}

void run_abi(benchmark::State& state, const std::string& source) {
  const Input& in = lexed(source);
  for (auto _ : state) {
    fm_output out{};
    fm_derive_error(in.records.data(), in.records.size(), 0, &out);
    benchmark::DoNotOptimize(out.tokens);
    fm_output_free(&out);
  }
  state.counters["in_tokens"] = static_cast<double>(in.tokens.size());
}

// ---------------------------------------------------------------------------------------------
// Representative inputs

const std::string plain_struct = R"(
#[error("cannot read {path}: {reason}")]
pub struct ReadFailure { path: String, reason: String }
)";

const std::string enum5 = R"(
pub enum RequestError {
    #[error("cannot open {path}")]
    Open { path: String, #[source] source: std::io::Error },
    #[error("status {}: {}", .code, .reason)]
    Status { code: u16, reason: String },
    #[error("invalid integer {0:?}")]
    Int(String, #[source] std::num::ParseIntError),
    #[error("connection closed")]
    Closed,
    #[error(transparent)]
    Io(#[from] std::io::Error),
}
)";

const std::string transparent_wrapper = R"(
#[error(transparent)]
pub struct Opaque<E>(#[from] E);
)";

std::string enum_variants(long n) {
  std::string s = "pub enum Big {\n";
  for (long i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    switch (i % 3) {
      case 0:
        s += "    #[error(\"variant " + k + " failed with {code}\")]\n    V" + k +
             " { code: u32, #[source] source: std::io::Error },\n";
        break;
      case 1: s += "    #[error(\"variant " + k + " got {0:?}\")]\n    V" + k + "(String),\n"; break;
      default: s += "    #[error(\"variant " + k + "\")]\n    V" + k + ",\n"; break;
    }
  }
  return s + "}\n";
}

void BM_plain_struct(benchmark::State& state) { run_derive(state, plain_struct); }
void BM_enum_5_variants(benchmark::State& state) { run_derive(state, enum5); }
void BM_generic_transparent(benchmark::State& state) { run_derive(state, transparent_wrapper); }
void BM_enum_300_variants(benchmark::State& state) { run_derive(state, enum_variants(300)); }
void BM_abi_plain_struct(benchmark::State& state) { run_abi(state, plain_struct); }
void BM_abi_enum_5_variants(benchmark::State& state) { run_abi(state, enum5); }
void BM_abi_enum_300_variants(benchmark::State& state) { run_abi(state, enum_variants(300)); }

BENCHMARK(BM_plain_struct);
BENCHMARK(BM_enum_5_variants);
BENCHMARK(BM_generic_transparent);
BENCHMARK(BM_enum_300_variants);
BENCHMARK(BM_abi_plain_struct);
BENCHMARK(BM_abi_enum_5_variants);
BENCHMARK(BM_abi_enum_300_variants);

// ---------------------------------------------------------------------------------------------
// Scaling families: one dimension grows, everything else stays small.

std::string fields(long n) {
  std::string s = "#[error(\"many fields\")]\npub struct Wide {\n";
  for (long i = 0; i < n; ++i) s += "    f" + std::to_string(i) + ": u32,\n";
  return s + "    #[source] source: std::io::Error,\n}\n";
}

// Placeholders over ten fields, repeated: the format string grows, the argument list does not.
std::string placeholders_repeated(long n) {
  std::string msg;
  for (long i = 0; i < n; ++i) msg += "{f" + std::to_string(i % 10) + "} ";
  std::string s = "#[error(\"" + msg + "\")]\npub struct Msg {\n";
  for (int i = 0; i < 10; ++i) s += "    f" + std::to_string(i) + ": u32,\n";
  return s + "}\n";
}

// Distinct placeholders, each becoming its own named argument.
std::string placeholders_distinct(long n) {
  std::string msg, fields_text;
  for (long i = 0; i < n; ++i) {
    msg += "{f" + std::to_string(i) + ":?} ";
    fields_text += "    f" + std::to_string(i) + ": u32,\n";
  }
  return "#[error(\"" + msg + "\")]\npub struct Msg {\n" + fields_text + "}\n";
}

// Many type parameters, one field.
std::string generic_params(long n) {
  std::string params;
  for (long i = 0; i < n; ++i) params += (i ? ", T" : "T") + std::to_string(i);
  return "#[error(\"{inner}\")]\npub struct G<" + params + "> { inner: T0, #[source] source: T" +
         std::to_string(n - 1) + " }\n";
}

// Many type parameters, each the type of a displayed field: every field is walked against
// every parameter name, and every field adds a bound.
std::string generic_fields(long n) {
  std::string params, fields_text, msg;
  for (long i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    params += (i ? ", T" : "T") + k;
    fields_text += "    f" + k + ": T" + k + ",\n";
    msg += "{f" + k + "} ";
  }
  return "#[error(\"" + msg + "\")]\npub struct G<" + params + "> {\n" + fields_text + "}\n";
}

// One argument expression of n terms: the shorthand rewrite and the expression scanner.
std::string argument_tokens(long n) {
  std::string expr;
  for (long i = 0; i < n; ++i) expr += i ? " + .a * (.b - 1)" : ".a * (.b - 1)";
  return "#[error(\"{} {x}\", " + expr + ", x = .a)]\npub struct Args { a: u64, b: u64 }\n";
}

// Variants whose From types must all differ: the duplicate-type check.
std::string from_variants(long n) {
  std::string s = "pub enum Conv {\n";
  for (long i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    s += "    #[error(\"from " + k + "\")]\n    V" + k + "(#[from] crate::errors::E" + k + "),\n";
  }
  return s + "}\n";
}

// Registered at run time so that `--max_scale=N` can take a family further than the default
// (10 to 10,000: 1000x the smallest input), to tell a cache effect from a quadratic path.
struct Family {
  const char* name;
  std::string (*make)(long);
};

const Family families[] = {
    {"scale/variants", enum_variants},
    {"scale/fields", fields},
    {"scale/placeholders_repeated", placeholders_repeated},
    {"scale/placeholders_distinct", placeholders_distinct},
    {"scale/generic_params", generic_params},
    {"scale/generic_fields", generic_fields},
    {"scale/argument_tokens", argument_tokens},
    {"scale/from_variants", from_variants},
};

void register_families(long max_scale) {
  for (const Family& family : families) {
    auto* b = benchmark::RegisterBenchmark(
        family.name, [make = family.make](benchmark::State& state) { run_derive(state, make(state.range(0))); });
    for (long n = 10; n <= max_scale; n *= 10) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
  }
}

// The derive inputs of a whole crate, as the compiler would hand them over: every top-level item
// that carries `#[derive(...)]`, that attribute removed. Fed with the workload crate of the
// compile-time benchmark, this is the core's share of that crate's `expand_crate`.
std::vector<TokenStream> derive_inputs(const TokenStream& file) {
  using faultmark::tok::Token;
  std::vector<TokenStream> items;
  TokenStream item;
  bool derived = false;
  for (const Token* t = file.begin(); t != file.end();) {
    const Token* next = faultmark::tok::next_tree(t);
    const bool attr = t->is_punct('#') && next != file.end() && next->is_open(faultmark::tok::Delimiter::Bracket);
    if (attr) {
      const Token* after = faultmark::tok::next_tree(next);
      if (next + 1 != after && next[1].is_ident("derive")) {
        derived = true;  // dropped, as the compiler drops the attribute of the derive it runs
      } else {
        item.append({t, after});
      }
      t = after;
      continue;
    }
    item.append({t, next});
    const bool end = t->is_open(faultmark::tok::Delimiter::Brace) || t->is_punct(';');
    if (end && !(t->is_open(faultmark::tok::Delimiter::Brace) && next != file.end() && next->is_punct(';'))) {
      if (derived) items.push_back(std::move(item));
      item = TokenStream();
      derived = false;
    }
    t = next;
  }
  return items;
}

void register_workload(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(2);
  }
  std::string source;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) source.append(buf, n);
  std::fclose(f);
  static faultmark::lex::SpanTable spans;
  auto lexed_file = faultmark::lex::lex(source, spans);
  if (!lexed_file) {
    std::fprintf(stderr, "%s does not lex\n", path.c_str());
    std::exit(2);
  }
  static const std::vector<TokenStream> items = derive_inputs(*lexed_file);
  benchmark::RegisterBenchmark("workload/all_types", [](benchmark::State& state) {
    std::size_t largest_arena = 0;  // bytes the largest call held, its answer included
    for (auto _ : state) {
      for (const TokenStream& item : items) {
        faultmark::Arena arena;
        faultmark::ArenaScope scope(arena);
        TokenStream out = faultmark::derive_error(item);
        benchmark::DoNotOptimize(out.tokens.data());
        if (arena.reserved() > largest_arena) largest_arena = arena.reserved();
      }
    }
    state.counters["types"] = static_cast<double>(items.size());
    state.counters["arena_kb_max"] = static_cast<double>(largest_arena) / 1024;
    state.counters["per_type_ns"] = benchmark::Counter(
        static_cast<double>(items.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  })->Unit(benchmark::kMillisecond);
}

// Prints, after the usual table, the growth of each scaling family per 10x step.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With --benchmark_repetitions the median stands for the step, else the single run.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(single || median)) continue;
      const std::string name = run.run_name.str();
      const auto slash = name.rfind('/');
      if (slash == std::string::npos || name.rfind("scale/", 0) != 0) continue;
      series_[name.substr(0, slash)].push_back(
          {std::atol(name.c_str() + slash + 1),
           run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit)});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (series_.empty()) return;
    std::printf("\nGrowth per 10x step (time ratio; 10 is linear):\n");
    for (const auto& [family, points] : series_) {
      std::printf("  %-34s", family.c_str());
      for (std::size_t i = 1; i < points.size(); ++i) {
        std::printf(" %ld->%ld: %5.1fx", points[i - 1].first, points[i].first, points[i].second / points[i - 1].second);
      }
      std::printf("   (%.1f us at %ld)\n", points.back().second * 1e6, points.back().first);
    }
  }

 private:
  std::map<std::string, std::vector<std::pair<long, double>>> series_;
};

}  // namespace

int main(int argc, char** argv) {
  long max_scale = 10000;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--max_scale=", 0) == 0) {
      max_scale = std::atol(arg.c_str() + 12);
    } else if (arg.rfind("--workload=", 0) == 0) {
      register_workload(arg.substr(11));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  register_families(max_scale);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
