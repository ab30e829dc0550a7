// Variants under `#[cfg(...)]`. The compiler removes cfg attributes before a derive runs, so the
// core meets them only in unconfigured source (faultmark-expand); there each variant's cfg
// attributes go onto everything generated for it, and two `From` conversions from one type
// conflict only when their variants carry the same cfg attributes.
#include <gtest/gtest.h>

#include <string>

#include "support/expand_fixture.hpp"
#include "valid/valid.hpp"

namespace {

using faultmark::Options;

TEST(Cfg, EveryArmAndFromImplCarriesItsVariantsCfgs) {
  const Expanded e = expand(R"(
    enum E {
        #[cfg(unix)]
        #[error("io")]
        Io(#[from] std::io::Error, std::backtrace::Backtrace),
        #[error(transparent)]
        #[cfg(feature = "a")]
        #[doc = "not copied"]
        #[cfg(not(test))]
        Other(Box<dyn std::error::Error>),
        #[error("plain")]
        Plain,
    }
  )");
  EXPECT_EQ(e.text(), canon_rust(R"(
    #[automatically_derived]
    impl faultmark::__private::Error for E {
        fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
            match self {
                #[cfg(unix)]
                E::Io {0: source, ..} => ::core::option::Option::Some(faultmark::__private::source(source).faultmark_source()),
                #[cfg(feature = "a")] #[cfg(not(test))]
                E::Other {0: transparent} => faultmark::__private::Error::source(faultmark::__private::source(transparent).faultmark_source()),
                _ => ::core::option::Option::None,
            }
        }
        fn provide<'_request>(&'_request self, request: &mut faultmark::__private::Request<'_request>) {
            match self {
                #[cfg(unix)]
                E::Io {1: backtrace, 0: source, ..} => {
                    faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);
                    faultmark::__private::offer(backtrace).faultmark_offer(request);
                }
                #[cfg(feature = "a")] #[cfg(not(test))]
                E::Other {0: transparent} => {
                    faultmark::__private::Error::provide(faultmark::__private::source(transparent).faultmark_source(), request);
                }
                _ => {}
            }
        }
    }
    #[automatically_derived]
    impl ::core::fmt::Display for E {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match self {
                #[cfg(unix)]
                E::Io(_0, _1) => __formatter.write_str("io"),
                #[cfg(feature = "a")] #[cfg(not(test))]
                E::Other(_0) => ::core::fmt::Display::fmt(_0, __formatter),
                E::Plain {} => __formatter.write_str("plain"),
            }
        }
    }
    #[cfg(unix)]
    #[automatically_derived]
    impl ::core::convert::From<std::io::Error> for E {
        fn from(source: std::io::Error) -> Self {
            E::Io {
                0: source,
                1: ::core::convert::From::from(faultmark::__private::Backtrace::capture()),
            }
        }
    }
  )"));
  // The copies keep the user's spans, so an error in a cfg predicate points at what was written.
  for (int occurrence = 0; occurrence < 4; ++occurrence) {
    EXPECT_EQ(e.spans("cfg ( unix )", occurrence), "[cfg]@3:11-3:14 [(]@3:14-3:20 [unix]@3:15-3:19 [)]@3:19-3:20");
  }
  EXPECT_EQ(e.spans("cfg ( unix )", 4), "not found");
}

// The variants without a source share one last arm, but a variant under a `#[cfg]` keeps an arm
// of its own: configured away, it could leave the shared arm matching nothing, which the compiler
// warns of; where every other variant has a source, there is no shared arm at all.
TEST(Cfg, AConfiguredVariantWithoutASourceKeepsItsArm) {
  const std::string text = expand(R"(
    enum E {
        #[cfg(feature = "x")] #[error("gone")] Gone,
        #[error("s")] S(#[source] io::Error),
        #[cfg(unix)] #[error("t")] T { trace: Backtrace },
    }
  )")
                               .text();
  EXPECT_TRUE(contains(text, canon_rust(R"(
    match self {
        #[cfg(feature = "x")] E::Gone {..} => ::core::option::Option::None,
        E::S {0: source, ..} => ::core::option::Option::Some(faultmark::__private::source(source).faultmark_source()),
        #[cfg(unix)] E::T {..} => ::core::option::Option::None,
    }
  )")))
      << text;
  // In `provide` the unconfigured `S` has nothing to give: the shared arm answers for it.
  EXPECT_TRUE(contains(text, canon_rust(R"(
        #[cfg(feature = "x")] E::Gone {..} => {}
        #[cfg(unix)] E::T {trace: backtrace, ..} => {
            faultmark::__private::offer(backtrace).faultmark_offer(request);
        }
        _ => {}
    }
  )")))
      << text;
}

TEST(Cfg, StructAttributesAreNotCopied) {
  // A struct's own cfg removes the whole item, derive included: nothing to copy.
  const std::string text = expand(R"(
    #[cfg(unix)]
    #[error("s")]
    struct S(#[from] std::io::Error);
  )")
                               .text();
  EXPECT_FALSE(contains(text, canon_rust("#[cfg(unix)]"))) << text;
}

// Validation of the duplicate-From rule under cfg attributes, as the derive reports it.
struct FromCase {
  const char* source;
  bool conflict;      // "cannot derive From because another variant has the same source type"
  const char* range;  // of the error, when it conflicts
};

TEST(Cfg, SameFromTypeConflictsOnlyUnderTheSameCfgs) {
  const FromCase cases[] = {
      // mutually exclusive: one conversion in each configuration
      {"#[error(\"e\")] enum E { #[cfg(unix)] A(#[from] io::Error), #[cfg(not(unix))] B(#[from] io::Error) }", false,
       nullptr},
      // cfg lists that differ only in their order or their number are still different lists
      {"#[error(\"e\")] enum E { #[cfg(a)] #[cfg(b)] A(#[from] X), #[cfg(b)] #[cfg(a)] B(#[from] X) }", false, nullptr},
      {"#[error(\"e\")] enum E { #[cfg(a)] A(#[from] X), #[cfg(a)] #[cfg(b)] B(#[from] X) }", false, nullptr},
      // a variant with a cfg beside one without: the lists differ
      {"#[error(\"e\")] enum E { #[cfg(a)] A(#[from] X), B(#[from] X) }", false, nullptr},
      // the same cfgs: both impls exist together
      {"#[error(\"e\")] enum E { #[cfg(unix)] A(#[from] io::Error), #[cfg(unix)] B(#[from] io::Error) }", true,
       "1:74-1:91"},
      {"#[error(\"e\")] enum E { #[cfg(a)] #[doc = \"x\"] A(#[from] X), #[cfg(a)] B(#[from] X) }", true, "1:73-1:82"},
      // cfgs that print alike are the same cfgs, as types that print alike are one type
      {"#[error(\"e\")] enum E { #[cfg(feature = \"a\")] A(#[from] X), #[cfg( feature=\"a\" )] B(#[from] X) }", true,
       "1:84-1:93"},
      // a third variant under the cfgs of the first conflicts with it, not with the second
      {"#[error(\"e\")] enum E { #[cfg(a)] A(#[from] X), #[cfg(b)] B(#[from] X), #[cfg(a)] C(#[from] X) }", true,
       "1:84-1:93"},
      // both without cfgs: unchanged
      {"#[error(\"e\")] enum E { A(#[from] X), B(#[from] X) }", true, "1:40-1:49"},
      // the same cfgs over two types: two conversions
      {"#[error(\"e\")] enum E { #[cfg(a)] A(#[from] X), #[cfg(a)] B(#[from] Y) }", false, nullptr},
  };
  for (const FromCase& c : cases) {
    SCOPED_TRACE(c.source);
    const ParsedFixture parsed = parse_fixture(c.source);
    const faultmark::Input input = build_model(parsed);
    const faultmark::Status status = faultmark::validate(input);
    if (!c.conflict) {
      EXPECT_TRUE(status) << parsed.error(status.error());
      continue;
    }
    ASSERT_FALSE(status);
    EXPECT_EQ(parsed.error(status.error()),
              std::string("cannot derive From because another variant has the same source type @ ") + c.range);
  }
}

}  // namespace
