// Every template of the generators is emitted by at least one input of a corpus, so a misspelt
// hole name, which the quasi-quoter can only find when the template is emitted, fails here
// instead of in a user's build.
//
// The list of templates comes from the core's sources themselves (every `Template name(R"(...)")`
// under the core directory), and the list of those emitted from the quasi-quoter's test-build
// registry. A template that no input reaches fails with its file and line: add an input that
// needs it to the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quote/quote.hpp"
#include "support/expand_fixture.hpp"

namespace {

namespace fs = std::filesystem;

struct Defined {
  std::string where;  // file:line
  std::string text;   // the raw string's content
};

// Every `Template name(R"(...)")` in the file, skipping comment lines.
void read_templates(const fs::path& file, std::vector<Defined>& out) {
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string source = buffer.str();
  const std::string opener = "R\"(";
  std::size_t at = 0;
  while ((at = source.find("Template ", at)) != std::string::npos) {
    const std::size_t line_start = source.rfind('\n', at) + 1;
    const std::size_t first = source.find_first_not_of(" \t", line_start);
    const std::size_t open = source.find('(', at);
    const bool is_definition = open != std::string::npos && source.compare(open + 1, opener.size(), opener) == 0 &&
                               source.compare(first, 2, "//") != 0;
    if (!is_definition) {
      at += 9;
      continue;
    }
    const std::size_t text_start = open + 1 + opener.size();
    const std::size_t text_end = source.find(")\"", text_start);
    if (text_end == std::string::npos) break;
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(source.begin(), source.begin() + at, '\n'));
    out.push_back(
        {file.filename().string() + ":" + std::to_string(line), source.substr(text_start, text_end - text_start)});
    at = text_end;
  }
}

std::vector<Defined> core_templates() {
  std::vector<Defined> out;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FAULTMARK_CORE_DIR)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".cpp" || path.extension() == ".hpp") read_templates(path, out);
  }
  return out;
}

// Inputs that between them reach every form the generators write, with and without `provide`.
const char* const corpus[] = {
    // Structs: messages, fields in the message, the argument shorthand, packed, generics.
    "#[error(\"unit\")] struct Unit;",
    "#[error(\"old\")] struct Old { #[deprecated] code: u8 }",
    "#[error(\"{path} {0:?}\", .len)] struct Named { path: PathBuf, len: usize }",
    "#[error(\"{0}\")] struct Tuple(String);",
    "#[error(\"{} {}\", .code, stringify!(.code))] struct Dropped { code: u8 }",
    "#[repr(packed)] #[error(\"{code}\")] struct Packed { code: u32 }",
    "#[error(\"{inner:?}\")] struct Generic<T> { inner: T }",
    "#[error(fmt = render::<u8>)] struct Rendered { code: u8 }",
    // Sources: plain, optional, transparent, generic, `From` with and without a backtrace.
    "#[error(\"read\")] struct Plain { #[source] cause: io::Error }",
    "#[error(\"read\")] struct Optional { source: Option<io::Error> }",
    "#[error(transparent)] struct Transparent(io::Error);",
    "#[error(transparent)] struct GenericTransparent<E>(E);",
    "#[error(\"wrap\")] struct GenericSource<E> { #[source] cause: E }",
    "#[error(\"from\")] struct From { #[from] cause: io::Error }",
    "#[error(\"from\")] struct FromOptional { #[from] cause: Option<io::Error> }",
    "#[error(\"from\")] struct FromTrace { #[from] cause: io::Error, trace: Backtrace }",
    "#[error(\"from\")] struct FromOptionalTrace { #[from] cause: io::Error, #[backtrace] trace: Option<Backtrace> }",
    // Backtraces: own only, own beside a source, the source as the backtrace.
    "#[error(\"own\")] struct Own { trace: Backtrace }",
    "#[error(\"own\")] struct OwnOptional { #[backtrace] trace: Option<Backtrace> }",
    "#[error(\"both\")] struct Both { #[source] cause: io::Error, trace: Backtrace }",
    "#[error(\"both\")] struct BothOptional { source: Option<io::Error>, trace: Backtrace }",
    "#[error(\"is\")] struct SourceIsTrace { #[source] #[backtrace] cause: Inner }",
    "#[error(\"marked\")] struct Marked { #[backtrace] trace: Backtrace }",
    // Enums: every kind of arm in source, provide, display and From.
    R"(enum E {
        #[error("unit")] Unit,
        #[error("{0} {1:?}")] Tuple(u8, String),
        #[error("{path}")] Named { path: PathBuf },
        #[error(transparent)] Transparent(io::Error),
        #[error("source")] Source(#[source] io::Error),
        #[error("optional")] Optional { source: Option<io::Error> },
        #[error("from")] From(#[from] fmt::Error),
        #[error("from trace")] FromTrace { #[from] cause: num::ParseIntError, trace: Backtrace },
        #[error("own")] Own { trace: Backtrace },
        #[error("marked")] Marked { #[backtrace] trace: Backtrace },
        #[error("both")] Both { #[source] cause: Inner, trace: Backtrace },
        #[error("both")] BothOptional { source: Option<Inner>, trace: Backtrace },
        #[error("is")] SourceIsTrace { #[source] #[backtrace] cause: Inner },
        #[cfg(unix)] #[error("cfg")] Configured,
    })",
    "#[error(\"{0}\")] enum Default { A(u8), B(u16) }",
    "#[error(fmt = render)] enum Functions { A(u8), #[error(fmt = other)] B }",
    "#[error(transparent)] enum AllTransparent<E> { A(E) }",
    "enum Empty {}",
    // An error: the compile error and the placeholder impls.
    "#[error(\"a\")] #[error(\"b\")] struct Twice;",
};

TEST(Templates, EveryTemplateIsEmittedByTheCorpus) {
  for (const bool provide : {false, true}) {
    for (const char* input : corpus) {
      const std::string source = std::string("#[derive(Error)] ") + input;
      faultmark::Options options;
      options.provide = provide;
      try {
        const Expanded expanded = expand(source, options);
        EXPECT_FALSE(expanded.out.empty()) << source;
      } catch (const faultmark::InternalError& e) {
        ADD_FAILURE() << "internal error \"" << e.what << "\" expanding " << source;
      }
    }
  }
  // By text, counted: templates of the same text are distinct objects, each to be emitted.
  std::map<std::string, std::size_t> emitted;
  for (std::size_t i = 0; i < faultmark::quote::testing::emitted_count(); ++i) {
    ++emitted[faultmark::quote::testing::emitted_source(i)];
  }
  const std::vector<Defined> defined = core_templates();
  ASSERT_GT(defined.size(), 20u) << "the scan of " << FAULTMARK_CORE_DIR << " found too few templates";
  std::map<std::string, std::size_t> seen;
  for (const Defined& d : defined) {
    const std::size_t copies = ++seen[d.text];
    EXPECT_TRUE(emitted[d.text] >= copies) << d.where << ": no input of the corpus emits this template:\n" << d.text;
  }
}

}  // namespace
