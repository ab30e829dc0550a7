// Golden output of the enum generator: the Error impl with its source and provide arms, the
// Display impl and the From impls, in that order, compared token for token; the tokens that
// must point at the user's source are checked by their line:column spans.
//
// Fixtures are the item as the derive receives it: the `#[derive(...)]` line already removed.
#include <gtest/gtest.h>

#include <string>

#include "support/expand_fixture.hpp"

namespace {

using faultmark::Options;

// Restarts the search one character past the last hit, so overlapping hits count too: `aa` in
// `aaa` gives 2. The needle should not be empty, since an empty one is found at each position and
// yields the haystack's length plus one.
std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// The line breaks and indentation are part of the fixture, because the span test names places in
// it: `transparent` is 4:13-4:24, B's `T` is 5:7-5:8, `src` is 7:19-7:22 and `backtrace` is
// 7:35-7:44. Moving a token or adding a line here breaks those expectations, though the text
// comparison would still pass.
const char* const worked_example =
    "enum E<T> {\n"
    "    #[error(\"a\")]\n"
    "    A,\n"
    "    #[error(transparent)]\n"
    "    B(T),\n"
    "    #[error(\"c\")]\n"
    "    C { #[source] src: Option<T>, backtrace: Backtrace },\n"
    "}\n";

// The same layout with the sources of a type that is no parameter (`W`, which may name a pointer
// to an error object), which go through the runtime's `source`.
const char* const wrapped_example =
    "enum E<T> {\n"
    "    #[error(\"a\")]\n"
    "    A,\n"
    "    #[error(transparent)]\n"
    "    B(W),\n"
    "    #[error(\"c\")]\n"
    "    C { #[source] src: Option<W>, backtrace: Backtrace },\n"
    "}\n";

TEST(ExpandEnum, ErrorImplWorkedExample) {
  const Expanded e = expand(worked_example);
  EXPECT_EQ(e.text(), canon_rust(R"(
    #[automatically_derived]
    impl<T> faultmark::__private::Error for E<T>
    where
        T: faultmark::__private::Error + faultmark::__private::Error + 'static,
        Self: ::core::fmt::Debug + ::core::fmt::Display
    {
        fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
            match self {
                E::B {0: transparent} => faultmark::__private::Error::source(transparent),
                E::C {src: source, ..} => ::core::option::Option::Some(source.as_ref()?),
                _ => ::core::option::Option::None,
            }
        }
        fn provide<'_request>(&'_request self, request: &mut faultmark::__private::Request<'_request>) {
            match self {
                E::B {0: transparent} => {
                    faultmark::__private::Error::provide(transparent, request);
                }
                E::C {backtrace: backtrace, src: source, ..} => {
                    if let ::core::option::Option::Some(source) = source {
                        faultmark::__private::Error::provide(source, request);
                    }
                    faultmark::__private::offer(backtrace).faultmark_offer(request);
                }
                _ => {}
            }
        }
    }
    #[automatically_derived]
    impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match self {
                E::A {} => __formatter.write_str("a"),
                E::B(_0) => ::core::fmt::Display::fmt(_0, __formatter),
                E::C {src, backtrace} => __formatter.write_str("c"),
            }
        }
    }
  )"));
}

TEST(ExpandEnum, ErrorImplWorkedExampleSpans) {
  const Expanded e = expand(worked_example);
  // The predicate's type is the one recorded first: B's field.
  EXPECT_EQ(e.spans("where T :"), "[where]@call_site [T]@5:7-5:8 [:]@call_site");
  // The type parameters are taken as they are: the binding the return type coerces (with its
  // unwrapping, for the optional source) points at the field's type, where a type that is no
  // error is reported, resolved at the call site, where the pattern binds it; the forwarding
  // call at `transparent`.
  EXPECT_EQ(e.spans("=> faultmark :: __private :: Error :: source ( transparent ) ,"),
            "[=>]@call_site [faultmark :: __private :: Error :: source]@4:13-4:24/call_site [(]@4:13-4:24 "
            "[transparent]@5:7-5:8/call_site [)]@4:13-4:24 [,]@call_site");
  EXPECT_EQ(e.spans("Some ( source . as_ref ( ) ? ) ,"),
            "[Some (]@call_site [source . as_ref ( ) ?]@7:31-7:32/call_site [) ,]@call_site");
  // Provide hands them on at the source member and at `transparent`, as it hands on the wrapper.
  EXPECT_EQ(
      e.spans("if let :: core :: option :: Option :: Some ( source ) = source { faultmark :: __private :: Error :: "
              "provide ( source , request ) ; }"),
      "[if let :: core :: option :: Option :: Some]@7:19-7:22/call_site [(]@7:19-7:22 [source]@7:19-7:22/call_site [) "
      "=]@7:19-7:22 [source]@call_site [{]@7:19-7:22 [faultmark :: __private :: Error :: provide]@7:19-7:22/call_site "
      "[(]@7:19-7:22 [source]@7:19-7:22/call_site [,]@7:19-7:22 [request]@call_site [) ; }]@7:19-7:22");
  EXPECT_EQ(e.spans("faultmark :: __private :: Error :: provide ( transparent , request ) ;"),
            "[faultmark :: __private :: Error :: provide]@4:13-4:24/call_site [(]@4:13-4:24 "
            "[transparent]@4:13-4:24/call_site [,]@4:13-4:24 [request]@call_site [) ;]@4:13-4:24");

  const Expanded w = expand(wrapped_example);
  // Source arm 1: the forwarding call points at `transparent`; the pattern's index takes the same
  // span. The runtime's `source` points at the field's type, where a type that is no error is
  // reported. Paths resolve at the call site, and so does the binding, where the pattern binds it.
  EXPECT_EQ(w.spans("E :: B { 0 : transparent } => faultmark :: __private :: Error :: source ( faultmark :: "
                    "__private :: source ( transparent ) . faultmark_source ( ) ) ,"),
            "[E]@1:6-1:7 [::]@call_site [B]@5:5-5:6 [{]@call_site [0]@4:13-4:24 "
            "[: transparent } =>]@call_site [faultmark :: __private :: Error :: source]@4:13-4:24/call_site "
            "[(]@4:13-4:24 [faultmark :: __private :: source]@5:7-5:8/call_site [(]@5:7-5:8 "
            "[transparent]@call_site [) . faultmark_source ( )]@5:7-5:8 [)]@4:13-4:24 [,]@call_site");
  // Source arm 2: `.as_ref()?` at the member, the runtime's `source` at the type inside the
  // `Option`.
  EXPECT_EQ(w.spans("{ src : source , .. } => :: core"),
            "[{]@call_site [src]@7:19-7:22 [: source , .. } => :: core]@call_site");
  EXPECT_EQ(w.spans("( faultmark :: __private :: source ( source . as_ref ( ) ? ) . faultmark_source ( ) )"),
            "[(]@call_site [faultmark :: __private :: source]@7:31-7:32/call_site [(]@7:31-7:32 "
            "[source]@call_site [. as_ref ( ) ?]@7:19-7:22 [) . faultmark_source ( )]@7:31-7:32 "
            "[)]@call_site");
  // Provide arm 2: the source form at the source member, but for the matched `source` and
  // `request`, its path and its own binding resolving at the call site; the offer of the field
  // taken for its type at the call site.
  EXPECT_EQ(
      w.spans("if let :: core :: option :: Option :: Some ( source ) = source { faultmark :: __private :: Error :: "
              "provide ( faultmark :: __private :: source ( source ) . faultmark_source ( ) , request ) ; }"),
      "[if let :: core :: option :: Option :: Some]@7:19-7:22/call_site [(]@7:19-7:22 [source]@7:19-7:22/call_site [) "
      "=]@7:19-7:22 [source]@call_site [{]@7:19-7:22 [faultmark :: __private :: Error :: provide]@7:19-7:22/call_site "
      "[(]@7:19-7:22 [faultmark :: __private :: source]@7:19-7:22/call_site [(]@7:19-7:22 [source]@7:19-7:22/call_site "
      "[) . faultmark_source ( ) ,]@7:19-7:22 [request]@call_site [) ; }]@7:19-7:22");
  EXPECT_EQ(w.spans("( backtrace ) . faultmark_offer ( request ) ;"),
            "[( backtrace ) . faultmark_offer ( request ) ;]@call_site");
  // The transparent arm forwards at `transparent`, its binding resolving where the pattern binds.
  EXPECT_EQ(w.spans("faultmark :: __private :: Error :: provide ( faultmark :: __private :: source ( transparent ) . "
                    "faultmark_source ( ) , request ) ;"),
            "[faultmark :: __private :: Error :: provide]@4:13-4:24/call_site [(]@4:13-4:24 [faultmark :: __private :: "
            "source]@4:13-4:24/call_site [(]@4:13-4:24 [transparent]@4:13-4:24/call_site [) . faultmark_source ( ) "
            ",]@4:13-4:24 [request]@call_site [) ;]@4:13-4:24");
  EXPECT_EQ(e.spans("{ backtrace : backtrace , src : source , .. }"),
            "[{]@call_site [backtrace]@7:35-7:44 [: backtrace ,]@call_site [src]@7:19-7:22 "
            "[: source , .. }]@call_site");
}

TEST(ExpandEnum, DisplayImplWorkedExample) {
  const Expanded e = expand(
      "enum E<T> {\n"
      "    #[error(\"a\")]\n"
      "    A,\n"
      "    #[error(transparent)]\n"
      "    B(T),\n"
      "}\n");
  const std::string text = e.text();
  const std::string display = canon_rust(R"(
    #[automatically_derived]
    impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match self {
                E::A {} => __formatter.write_str("a"),
                E::B(_0) => ::core::fmt::Display::fmt(_0, __formatter),
            }
        }
    }
  )");
  ASSERT_GE(text.size(), display.size());
  EXPECT_EQ(text.substr(text.size() - display.size()), display);
  // `_0` is bound with the span of its tuple index, here the `transparent` keyword, and used at
  // the field's type, where a type without `Display` is reported; the call is at `transparent`.
  EXPECT_EQ(e.spans("E :: B ( _0 ) => :: core :: fmt :: Display :: fmt ( _0 ,"),
            "[E]@1:6-1:7 [::]@call_site [B]@5:5-5:6 [(]@call_site [_0]@4:13-4:24/call_site "
            "[) =>]@call_site [:: core :: fmt :: Display :: fmt]@4:13-4:24/call_site [(]@4:13-4:24 "
            "[_0]@5:7-5:8/call_site [,]@4:13-4:24");
  EXPECT_EQ(e.spans("__formatter . write_str ( \"a\" )"),
            "[__formatter]@mixed_site [. write_str (]@call_site [\"a\"]@2:13-2:16 [)]@call_site");
}

TEST(ExpandEnum, EmptyEnum) {
  EXPECT_EQ(expand("enum E {}").text(), canon_rust(R"(
    #[automatically_derived]
    impl faultmark::__private::Error for E {}
    #[automatically_derived]
    impl ::core::fmt::Display for E {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match *self {}
        }
    }
  )"));
  // With a type parameter: only the Self predicate on the Error impl, nothing on Display.
  const std::string generic = expand("enum E<T> where T: Copy {}").text();
  EXPECT_TRUE(contains(generic, canon_rust("impl<T> faultmark::__private::Error for E<T> where T: Copy, Self: "
                                           "::core::fmt::Debug + ::core::fmt::Display {}")));
  EXPECT_TRUE(contains(generic, canon_rust("impl<T> ::core::fmt::Display for E<T> where T: Copy {")));
}

TEST(ExpandEnum, NonGenericWithoutSourcesOrBacktraces) {
  const std::string text = expand(R"(
    enum E {
        #[error("a")]
        A,
        #[error("b")]
        B { code: u16, msg: String },
        #[error("c")]
        C(String, u8),
    }
  )")
                               .text();
  EXPECT_TRUE(contains(
      text, canon_rust("#[automatically_derived] impl faultmark::__private::Error for E {} #[automatically_derived]")));
  EXPECT_TRUE(contains(text, canon_rust(R"(
    match self {
        E::A {} => __formatter.write_str("a"),
        E::B {code, msg} => __formatter.write_str("b"),
        E::C(_0, _1) => __formatter.write_str("c"),
    }
  )")));
}

TEST(ExpandEnum, LifetimeOnlyGenericsInferNothing) {
  const std::string text = expand(R"(
    enum E<'a> {
        #[error("a")]
        A(&'a str),
        #[error(transparent)]
        B(Inner),
    }
  )")
                               .text();
  EXPECT_TRUE(contains(text, canon_rust("impl<'a> faultmark::__private::Error for E<'a> {")));
  EXPECT_TRUE(contains(text, canon_rust("impl<'a> ::core::fmt::Display for E<'a> {")));
}

TEST(ExpandEnum, GenericSourceVariant) {
  const std::string text = expand(R"(
    enum E<T> {
        #[error("io")]
        Io(#[source] T),
    }
  )")
                               .text();
  EXPECT_TRUE(contains(
      text, canon_rust("impl<T> faultmark::__private::Error for E<T> where T: faultmark::__private::Error + 'static, "
                       "Self: ::core::fmt::Debug + ::core::fmt::Display {")));
  EXPECT_TRUE(contains(text, canon_rust("E::Io {0: source, ..} => ::core::option::Option::Some(source),")));
}

TEST(ExpandEnum, OptionalSourceBoundsTheInnerType) {
  const std::string text = expand(R"(
    enum E<T> {
        #[error("x")]
        X { #[source] cause: Option<T> },
    }
  )")
                               .text();
  EXPECT_TRUE(contains(text, canon_rust("where T: faultmark::__private::Error + 'static, Self:")));
  EXPECT_FALSE(contains(text, canon_rust("Option<T>: std")));
  EXPECT_TRUE(
      contains(text, canon_rust("E::X {cause: source, ..} => ::core::option::Option::Some(source.as_ref()?),")));
}

TEST(ExpandEnum, TransparentAndSourceBoundsMergeInVariantOrder) {
  const char* const transparent = "#[error(transparent)] T(T),";
  const char* const sourced = "#[error(\"s\")] S(#[source] T),";
  const std::string first = expand(std::string("enum E<T> {") + transparent + sourced + "}").text();
  EXPECT_TRUE(contains(
      first, canon_rust("where T: faultmark::__private::Error + faultmark::__private::Error + 'static, Self:")));
  const std::string second = expand(std::string("enum E<T> {") + sourced + transparent + "}").text();
  EXPECT_TRUE(contains(
      second, canon_rust("where T: faultmark::__private::Error + 'static + faultmark::__private::Error, Self:")));
}

TEST(ExpandEnum, SourceWithoutTypeParameterAddsNoBound) {
  const std::string text = expand(R"(
    enum E<T> {
        #[error("io")]
        Io(#[from] std::io::Error),
        #[error("other")]
        Other { value: Vec<T> },
    }
  )")
                               .text();
  EXPECT_TRUE(contains(
      text,
      canon_rust(
          "impl<T> faultmark::__private::Error for E<T> where Self: ::core::fmt::Debug + ::core::fmt::Display {")));
  EXPECT_TRUE(contains(text, canon_rust(R"(
    match self {
        E::Io {0: source, ..} => ::core::option::Option::Some(faultmark::__private::source(source).faultmark_source()),
        _ => ::core::option::Option::None,
    }
  )")));
}

// One variant's provide arm, for each of the four arm forms.
TEST(ExpandEnum, ProvideArms) {
  struct Case {
    const char* variant;
    const char* arm;
  };
  const Case cases[] = {
      // Arm 2: the backtrace was chosen by its type; the source is asked first, then the field
      // is offered if its type is the standard `Backtrace`.
      {"V { #[source] inner: Inner, trace: Backtrace }",
       "E::V { trace: backtrace, inner: source, .. } => {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);"
       "    faultmark::__private::offer(backtrace).faultmark_offer(request);"
       "}"},
      // Arm 4 with a field chosen by its type and no source.
      {"V(u8, other::Backtrace)",
       "E::V {1: backtrace, ..} => {"
       "    faultmark::__private::offer(backtrace).faultmark_offer(request);"
       "}"},
      // Arm 4: a marked backtrace field other than the source; the source is not asked.
      {"V { #[source] inner: Inner, #[backtrace] trace: Backtrace }",
       "E::V {trace: backtrace, ..} => {"
       "    request.provide_ref::<faultmark::__private::Backtrace>(backtrace);"
       "}"},
      // Arm 4 with an optional backtrace.
      {"V { #[backtrace] trace: Option<Backtrace> }",
       "E::V {trace: backtrace, ..} => {"
       "    if let ::core::option::Option::Some(backtrace) = backtrace {"
       "        request.provide_ref::<faultmark::__private::Backtrace>(backtrace);"
       "    }"
       "}"},
      // Arm 3: the source is itself the backtrace provider.
      {"V(#[from] #[backtrace] Inner)",
       "E::V {0: source, ..} => {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);"
       "}"},
      // Arm 3 with an optional source.
      {"V { #[source] #[backtrace] inner: Option<Inner> }",
       "E::V {inner: source, ..} => {"
       "    if let ::core::option::Option::Some(source) = source {"
       "        faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);"
       "    }"
       "}"},
      // A source whose type is named `Backtrace` is also the backtrace field by its type; it is
      // bound once and asked once, as a marked one would be (binding it twice cannot compile).
      {"V(#[from] my::Backtrace)",
       "E::V {0: source, ..} => {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);"
       "}"},
      // A transparent variant forwards to its field, marked or not, whatever the field's roles.
      {"#[error(transparent)] V(#[backtrace] Inner)",
       "E::V {0: transparent} => {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(transparent).faultmark_source(), "
       "request);"
       "}"},
      {"#[error(transparent)] V { source: Backtrace }",
       "E::V {source: transparent} => {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(transparent).faultmark_source(), "
       "request);"
       "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    // A variant with attributes of its own brings its display or transparent attribute.
    const char* display = c.variant[0] == '#' ? "" : "#[error(\"v\")] ";
    const Expanded e = expand(std::string("enum E { #[error(\"u\")] U, ") + display + c.variant + " }");
    EXPECT_TRUE(contains(
        e.text(),
        canon_rust(
            std::string(
                "fn provide<'_request>(&'_request self, request: &mut faultmark::__private::Request<'_request>) {"
                "    match self {") +
            c.arm + "_ => {} } }")))
        << e.text();
  }
}

// The type check of the marked backtrace fields that provide arm 4 offers: one arm per variant
// that has one, carrying the variant's cfgs, with or without `provide`.
TEST(ExpandEnum, MarkedBacktracesAreTypeCheckedOnEveryCompiler) {
  Options options;
  options.provide = false;
  const Expanded e = expand(
      "enum E<T> {\n"
      "    #[error(\"a\")] A(u8, #[backtrace] Box<Backtrace>),\n"
      "    #[cfg(unix)] #[error(\"b\")] B { #[source] inner: T, #[backtrace] bt: Option<Backtrace> },\n"
      "    #[error(\"c\")] C(Backtrace),\n"
      "    #[error(\"d\")] D(#[source] #[backtrace] T),\n"
      "    #[error(transparent)] F(#[backtrace] T),\n"
      "}\n",
      options);
  EXPECT_FALSE(contains(e.text(), "provide"));
  EXPECT_TRUE(contains(e.text(), canon_rust(R"(
    #[automatically_derived]
    impl<T> faultmark::__private::BacktraceCheck for E<T> {
        #[inline]
        fn backtrace_check(&self) {
            match self {
                E::A {1: backtrace, ..} => {
                    let _: &faultmark::__private::Backtrace = backtrace;
                }
                #[cfg(unix)]
                E::B {bt: backtrace, ..} => {
                    if let ::core::option::Option::Some(inner) = backtrace {
                        let _: &faultmark::__private::Backtrace = inner;
                    }
                }
                _ => {}
            }
        }
    }
  )")))
      << e.text();
  // Shown at the field (a tuple field's type), the expected type at the attribute.
  EXPECT_EQ(e.spans("let _ : & faultmark :: __private :: Backtrace = backtrace ;"),
            "[let _]@2:38-2:41/call_site [:]@2:38-2:41 [&]@2:27-2:36 "
            "[faultmark :: __private :: Backtrace]@2:27-2:36/call_site [=]@2:38-2:41 "
            "[backtrace]@2:38-2:41/mixed_site [;]@2:38-2:41");
  EXPECT_EQ(e.spans("{ 1 : backtrace , .. }"),
            "[{]@call_site [1]@2:13-2:16 [:]@call_site [backtrace]@2:38-2:41/mixed_site [, .. }]@call_site");
  // No variant to check, no check.
  EXPECT_FALSE(contains(expand("enum E { #[error(\"c\")] C(Backtrace) }").text(), "BacktraceCheck"));
}

TEST(ExpandEnum, ProvideArm3PointsAtTheBacktraceMember) {
  const Expanded e = expand(
      "enum E {\n"
      "    #[error(\"w\")]\n"
      "    W { #[backtrace] #[source] inner: Inner },\n"
      "}\n");
  EXPECT_EQ(e.spans("faultmark :: __private :: Error :: provide ( faultmark :: __private :: source ( source ) . "
                    "faultmark_source ( ) , request ) ;"),
            "[faultmark :: __private :: Error :: provide]@3:32-3:37/call_site [(]@3:32-3:37 [faultmark :: __private :: "
            "source]@3:32-3:37/call_site [(]@3:32-3:37 [source]@call_site [) . faultmark_source ( ) ,]@3:32-3:37 "
            "[request]@call_site [) ;]@3:32-3:37");
}

TEST(ExpandEnum, NoProvideOptionDropsTheProvideMethod) {
  Options options;
  options.provide = false;
  const Expanded e = expand(worked_example, options);
  EXPECT_FALSE(contains(e.text(), "provide"));
  EXPECT_TRUE(contains(e.text(), canon_rust("E::C {src: source, ..} => ::core::option::Option::Some(source.as_ref()?), "
                                            "_ => ::core::option::Option::None, } } }")));
}

TEST(ExpandEnum, EnumMessageIsTheDefaultBesideTransparentVariants) {
  const std::string text = expand(R"(
    #[error("failed to determine tags")]
    enum E<T> {
        #[error(transparent)]
        Io(T),
        Missing,
        #[error("own {0}")]
        Own(u8),
    }
  )")
                               .text();
  EXPECT_TRUE(contains(text, canon_rust("E::Io(_0) => ::core::fmt::Display::fmt(_0, __formatter),"))) << text;
  EXPECT_TRUE(contains(text, canon_rust("E::Missing {} => __formatter.write_str(\"failed to determine tags\"),")))
      << text;
  EXPECT_TRUE(contains(text, canon_rust("impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display {")))
      << text;
  EXPECT_TRUE(contains(text, canon_rust("E::Io {0: transparent} => faultmark::__private::Error::source(transparent),")))
      << text;
}

TEST(ExpandEnum, DisplayArms) {
  struct Case {
    const char* variants;
    const char* where_clause;
    const char* arms;
  };
  const Case cases[] = {
      {"#[error(transparent)] Other(Inner)", "", "E::Other(_0) => ::core::fmt::Display::fmt(_0, __formatter),"},
      {"#[error(transparent)] Wrapped { inner: T }", "where T: ::core::fmt::Display",
       "E::Wrapped {inner} => ::core::fmt::Display::fmt(inner, __formatter),"},
      // Pairs are taken in field order, so field 0's Display comes before field 1's Debug.
      {"#[error(\"{1:?} {0}\")] V(T, U)", "where T: ::core::fmt::Display, U: ::core::fmt::Debug", nullptr},
      // Two variants showing the same type the same way give one predicate.
      {"#[error(\"{0}\")] A(T), #[error(\"{x}\")] B { x: T }", "where T: ::core::fmt::Display", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variants);
    const std::string text = expand(std::string("enum E<T, U> { ") + c.variants + " }").text();
    EXPECT_TRUE(
        contains(text, canon_rust(std::string("impl<T, U> ::core::fmt::Display for E<T, U> ") + c.where_clause + " {")))
        << text;
    if (c.arms != nullptr) {
      EXPECT_TRUE(contains(text, canon_rust(c.arms))) << text;
    }
  }
}

// The display helper is called by its path in the arm whose field may be a path, and nowhere
// else; nothing is imported.
TEST(ExpandEnum, PathFieldsShowThroughTheDisplayHelper) {
  const std::string text = expand(R"(
    enum E {
        #[error("a {x}")]
        A { x: u8 },
        #[error("b {y}")]
        B { y: Box<Path> },
        #[error("c")]
        C,
    }
  )")
                               .text();
  EXPECT_EQ(count(text, canon_rust("faultmark::__private::display")), 1u);
  EXPECT_FALSE(contains(text, canon_rust("use faultmark"))) << text;
  EXPECT_TRUE(contains(text, canon_rust(R"(
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        match self {
            E::A {x} => ::core::write!(__formatter, "a {x}", x = x),
            E::B {y} => ::core::write!(__formatter, "b {y}", y = faultmark::__private::display(y).faultmark_display()),
  )")))
      << text;
}

TEST(ExpandEnum, EnumLevelMessageServesEveryVariant) {
  const std::string text = expand(R"(
    #[error("failed")]
    enum E { A, B(u8), C { code: u16 } }
  )")
                               .text();
  EXPECT_TRUE(contains(text, canon_rust(R"(
    match self {
        E::A {} => __formatter.write_str("failed"),
        E::B(_0) => __formatter.write_str("failed"),
        E::C {code} => __formatter.write_str("failed"),
    }
  )")));
}

TEST(ExpandEnum, FromImplsComeLastInVariantOrder) {
  const std::string text = expand(R"(
    enum E {
        #[error("io")]
        Io(#[from] std::io::Error),
        #[error("plain")]
        Plain(#[source] Plain),
        #[error("opt")]
        Opt { #[from] inner: Option<Inner> },
        #[error("wrapped")]
        Wrapped { #[from] source: Other, backtrace: std::backtrace::Backtrace },
        #[error("marked")]
        Marked { #[from] #[backtrace] source: Marked },
    }
  )")
                               .text();
  const std::string from_impls = canon_rust(R"(
    #[automatically_derived]
    impl ::core::convert::From<std::io::Error> for E {
        fn from(source: std::io::Error) -> Self {
            E::Io {0: source,}
        }
    }
    #[automatically_derived]
    impl ::core::convert::From<Inner> for E {
        fn from(source: Inner) -> Self {
            E::Opt {inner: ::core::option::Option::Some(source),}
        }
    }
    #[automatically_derived]
    impl ::core::convert::From<Other> for E {
        fn from(source: Other) -> Self {
            E::Wrapped {
                source: source,
                backtrace: ::core::convert::From::from(faultmark::__private::Backtrace::capture()),
            }
        }
    }
    #[automatically_derived]
    impl ::core::convert::From<Marked> for E {
        fn from(source: Marked) -> Self {
            E::Marked {source: source,}
        }
    }
  )");
  ASSERT_GE(text.size(), from_impls.size());
  EXPECT_EQ(text.substr(text.size() - from_impls.size()), from_impls);
  // The Display impl stands before them.
  EXPECT_LT(text.find(canon_rust("impl ::core::fmt::Display for E")),
            text.find(canon_rust("impl ::core::convert::From")));
}

TEST(ExpandEnum, GenericFromImplKeepsOwnWhereClauseOnly) {
  const std::string text = expand(R"(
    enum E<T> where T: Clone {
        #[error("other")]
        Other(#[from] T),
    }
  )")
                               .text();
  EXPECT_TRUE(contains(
      text,
      canon_rust(
          "impl<T> faultmark::__private::Error for E<T> where T: Clone, T: faultmark::__private::Error + 'static, "
          "Self: ::core::fmt::Debug + ::core::fmt::Display {")));
  EXPECT_TRUE(contains(text, canon_rust(R"(
    impl<T> ::core::convert::From<T> for E<T> where T: Clone {
        fn from(source: T) -> Self {
            E::Other {0: source,}
        }
    }
  )")));
}

// A variant, or a variant's field, that names `deprecated` makes every impl of the enum allow it;
// an enum that names it nowhere gets no allow at all.
TEST(ExpandEnum, DeprecatedIsAllowedOnlyWhereTheEnumNamesIt) {
  struct Case {
    const char* item;
    std::size_t allows;
  };
  const Case cases[] = {
      {"enum E { #[error(\"a\")] A(#[from] io::Error), #[error(\"b\")] B }", 0},
      {"enum E { #[deprecated] #[error(\"a\")] A(#[from] io::Error), #[error(\"b\")] B }", 3},
      {"enum E { #[error(\"a\")] A { #[deprecated] x: u8 }, #[error(\"b\")] B(#[from] Inner) }", 3},
      {"#[deprecated] #[error(\"e\")] enum E { A }", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string text = expand(c.item).text();
    EXPECT_EQ(count(text, "# [ allow"), c.allows) << text;
    EXPECT_EQ(count(text, canon_rust("#[allow(deprecated)] #[automatically_derived] impl")), c.allows) << text;
  }
}

}  // namespace
