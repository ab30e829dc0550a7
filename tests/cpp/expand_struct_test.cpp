// Golden output of the struct generator: every form is compared token for token, and the
// tokens that must point at the user's source (so that a type error in generated code lands on
// the field or attribute that caused it) are checked by their line:column spans.
//
// Fixtures are the item as the derive receives it: the `#[derive(...)]` line already removed.
#include <gtest/gtest.h>

#include <string>

#include "support/expand_fixture.hpp"

namespace {

using faultmark::Options;

const char* const error_attrs = "#[automatically_derived]";

TEST(ExpandStruct, TransparentGenericWorkedExample) {
  const Expanded e = expand(
      "#[error(transparent)]\n"
      "pub struct Opaque<T>(#[from] T);\n");
  EXPECT_EQ(e.text(), canon_rust(R"(
    #[automatically_derived]
    impl<T> faultmark::__private::Error for Opaque<T> where T: faultmark::__private::Error, Self: ::core::fmt::Debug + ::core::fmt::Display {
        fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
            faultmark::__private::Error::source(&self.0)
        }
        fn provide<'_request>(&'_request self, request: &mut faultmark::__private::Request<'_request>) {
            faultmark::__private::Error::provide(&self.0, request);
        }
    }
    #[automatically_derived]
    impl<T> ::core::fmt::Display for Opaque<T> where T: ::core::fmt::Display {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            ::core::fmt::Display::fmt(&self.0, __formatter)
        }
    }
    #[automatically_derived]
    impl<T> ::core::convert::From<T> for Opaque<T> {
        fn from(source: T) -> Self {
            Opaque { 0: source, }
        }
    }
  )"));
  // The forwarding call points at `transparent`; the field, a type parameter taken as it is,
  // points at its type, where an error that is no error is reported, every token resolved at the
  // call site. Paths and `self` resolve at the call site.
  EXPECT_EQ(e.spans("faultmark :: __private :: Error :: source ( & self . 0 )"),
            "[faultmark :: __private :: Error :: source]@1:9-1:20/call_site [(]@1:9-1:20 "
            "[& self . 0]@2:30-2:31/call_site [)]@1:9-1:20");
  // Forwarding `provide` is at `transparent`, the borrow of the field too.
  EXPECT_EQ(e.spans("faultmark :: __private :: Error :: provide ( & self . 0 , request ) ;"),
            "[faultmark :: __private :: Error :: provide]@1:9-1:20/call_site [( &]@1:9-1:20 "
            "[self]@1:9-1:20/call_site [. 0 ,]@1:9-1:20 [request]@call_site [) ;]@1:9-1:20");
  EXPECT_EQ(e.spans("for Opaque"), "[for]@call_site [Opaque]@2:12-2:18");
  EXPECT_EQ(e.spans("where T : faultmark"), "[where]@call_site [T]@2:30-2:31 [: faultmark]@call_site");
  // The Display call at `transparent` too, and the borrow at the field's type, where a type
  // without `Display` is reported.
  EXPECT_EQ(e.spans("Display :: fmt ( & self . 0 , __formatter )"),
            "[Display :: fmt]@1:9-1:20/call_site [(]@1:9-1:20 [&]@2:30-2:31 [self]@2:30-2:31/call_site "
            "[.]@2:30-2:31 [0 ,]@1:9-1:20 [__formatter]@mixed_site [)]@1:9-1:20");
  EXPECT_EQ(e.spans("From < T > for"), "[From <]@call_site [T]@2:30-2:31 [> for]@call_site");
  // The From impl begins and ends at the from field's type, where the compiler reports a second
  // conversion from the same type; the rest is at the call site.
  EXPECT_EQ(e.spans("impl < T > :: core :: convert :: From"),
            "[impl]@2:30-2:31/call_site [<]@2:18-2:19 [T]@2:19-2:20 [>]@2:20-2:21 "
            "[:: core :: convert :: From]@call_site");
  EXPECT_EQ(e.spans("Opaque { 0 : source , } } }"),
            "[Opaque]@2:12-2:18 [{]@call_site [0]@1:9-1:20 [: source , } }]@call_site [}]@2:30-2:31/call_site");
  EXPECT_EQ(e.spans("> for Opaque < T > { fn"),
            "[> for]@call_site [Opaque]@2:12-2:18 [<]@2:18-2:19 [T]@2:19-2:20 [>]@2:20-2:21 "
            "[{]@2:30-2:31/call_site [fn]@call_site");
  EXPECT_EQ(e.spans("Opaque { 0 : source , }"),
            "[Opaque]@2:12-2:18 [{]@call_site [0]@1:9-1:20 [: source , }]@call_site");
}

TEST(ExpandStruct, PackedStructCopiesOnlyTheFieldsItsMessageNames) {
  const Expanded e = expand(R"rs(
    #[repr(C, packed(2))]
    #[error("code {code:#x} ({:?})", .1)]
    struct P(u8, u64, String, #[doc = "x"] u32);
  )rs");
  // No pattern binds the fields by reference: each named one is copied, on its member's span.
  // The shorthand's local, the user's token, is bound to that copy.
  EXPECT_TRUE(contains(e.text(), canon_rust(R"rs(
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            let _1 = &{ self.1 };
            {
                let _1 = _1;
                ::core::write!(__formatter, "code {code:#x} ({:?})", _1, code = code)
            }
        }
  )rs")))
      << e.text();
  EXPECT_FALSE(contains(e.text(), "let Self"));
  // A tuple member's span is the message's; the binding and `self` resolve at the call site,
  // wherever the message came from.
  EXPECT_EQ(e.spans("let _1 = & { self . 1 }"),
            "[let _1]@3:13-3:36/call_site [= & {]@3:13-3:36 [self]@3:13-3:36/call_site [. 1 }]@3:13-3:36");

  const Expanded named = expand(R"rs(
    #[repr(packed)]
    #[error("{b} {a:?} {b:?}")]
    struct N { a: u8, b: u16, c: String }
  )rs");
  EXPECT_TRUE(contains(named.text(), canon_rust(R"rs(
    let a = &{ self.a };
    let b = &{ self.b };
    ::core::write!(__formatter, "{b} {a:?} {b:?}", b = b, a = a)
  )rs")))
      << named.text();
  EXPECT_FALSE(contains(named.text(), "self . c"));

  const Expanded none = expand("#[repr(packed)] #[error(\"none\")] struct E { a: u64 }");
  EXPECT_TRUE(contains(none.text(), canon_rust(R"rs(
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            __formatter.write_str("none")
        }
  )rs")))
      << none.text();
  // Other representations bind as usual.
  EXPECT_TRUE(contains(expand("#[repr(C)] #[error(\"x\")] struct E { a: u64 }").text(), "let Self"));
}

TEST(ExpandStruct, PlainMessageWithoutRolesGetsEmptyErrorImplAndDisplay) {
  const Expanded e = expand(R"(
    #[error("oops")]
    struct E { code: u8 }
  )");
  EXPECT_EQ(e.text(), canon_rust(std::string(error_attrs) + R"(
    impl faultmark::__private::Error for E {}
    #[automatically_derived]
    impl ::core::fmt::Display for E {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            let Self {code} = self;
            __formatter.write_str("oops")
        }
    }
  )"));
}

TEST(ExpandStruct, NoDisplayAttributeMeansNoDisplayImpl) {
  const Expanded e = expand(R"(
    struct E { #[from] source: io::Error }
  )");
  EXPECT_EQ(e.text(), canon_rust(std::string(error_attrs) + R"(
    impl faultmark::__private::Error for E {
        fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
            ::core::option::Option::Some(faultmark::__private::source(&self.source).faultmark_source())
        }
    }
    #[automatically_derived]
    impl ::core::convert::From<io::Error> for E {
        fn from(source: io::Error) -> Self {
            E { source: source, }
        }
    }
  )"));
  // A field that is the source by #[from] points the borrow of it at `from`, and the runtime's
  // `source`, where an error that is no error is reported, at its type.
  EXPECT_EQ(e.spans("faultmark :: __private :: source ( & self . source ) . faultmark_source ( )"),
            "[faultmark :: __private :: source]@2:36-2:41/call_site [(]@2:36-2:41 [&]@2:18-2:22 "
            "[self]@2:18-2:22/call_site [.]@2:18-2:22 [source]@2:24-2:30 "
            "[) . faultmark_source ( )]@2:36-2:41");
}

TEST(ExpandStruct, LifetimeOnlyGenericsInferNothing) {
  const Expanded e = expand(R"(
    #[error("x")]
    struct E<'a> where 'a: 'static { #[source] inner: Inner, s: &'a str }
  )");
  const std::string text = e.text();
  EXPECT_TRUE(contains(text, canon_rust("impl<'a> faultmark::__private::Error for E<'a> where 'a: 'static {")));
  EXPECT_TRUE(contains(text, canon_rust("impl<'a> ::core::fmt::Display for E<'a> where 'a: 'static {")));
  EXPECT_FALSE(contains(text, canon_rust("Self:")));
}

TEST(ExpandStruct, GenericWithoutGenericFieldsBoundsOnlySelf) {
  const Expanded e = expand(R"(
    #[error("x")]
    struct E<T> { #[source] src: std::io::Error, marker: PhantomData<fn() -> T> }
  )");
  const std::string text = e.text();
  EXPECT_TRUE(contains(text, canon_rust(R"(
    impl<T> faultmark::__private::Error for E<T> where Self: ::core::fmt::Debug + ::core::fmt::Display {
        fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)> {
            ::core::option::Option::Some(faultmark::__private::source(&self.src).faultmark_source())
        }
    }
  )")));
  EXPECT_TRUE(contains(text, canon_rust("impl<T> ::core::fmt::Display for E<T> {")));
  EXPECT_EQ(e.spans("Self"), "[Self]@call_site");
}

// A source is taken as it is only where its type can be no pointer to an error object: a path
// into the standard library is one only from `::std`, `::core` or `::alloc`, since without the
// `::` its first name may be a user's module holding an alias of a `Box<dyn Error>`.
TEST(ExpandStruct, OnlyAnAbsoluteStdPathIsTakenAsItIs) {
  struct Case {
    const char* ty;
    bool as_is;
  };
  const Case cases[] = {
      {"::std::io::Error", true},
      {"::core::fmt::Error", true},
      {"::alloc::string::FromUtf8Error", true},
      {"Option<::std::io::Error>", true},
      {"std::io::Error", false},
      {"core::fmt::Error", false},
      {"alloc::Error", false},
      {"Option<core::Error>", false},
      {"::std::boxed::Box<dyn Error>", false},
      {"io::Error", false},
  };
  for (const Case& c : cases) {
    const std::string text = expand(std::string("#[error(\"x\")]\nstruct E { #[source] src: ") + c.ty + " }\n").text();
    EXPECT_EQ(contains(text, canon_rust("faultmark::__private::source(")), !c.as_is) << c.ty << "\n" << text;
  }
}

TEST(ExpandStruct, FromImplKeepsOwnWhereClauseAndGetsNoInferredBound) {
  const Expanded e = expand(R"(
    #[error("x")]
    struct E<'a, T: Clone> where T: Default { #[from] src: Inner<T> }
  )");
  const std::string text = e.text();
  EXPECT_TRUE(contains(
      text, canon_rust(
                "impl<'a, T: Clone> faultmark::__private::Error for E<'a, T> where T: Default, "
                "Inner<T>: faultmark::__private::Error + 'static, Self: ::core::fmt::Debug + ::core::fmt::Display {")));
  EXPECT_TRUE(contains(text, canon_rust(R"(
    #[automatically_derived]
    impl<'a, T: Clone> ::core::convert::From<Inner<T>> for E<'a, T> where T: Default {
        fn from(source: Inner<T>) -> Self {
            E { src: source, }
        }
    }
  )")));
}

TEST(ExpandStruct, OptionalSourceBoundsTheInnerTypeAndUnwrapsAtTheMember) {
  const Expanded e = expand(R"(
    #[error("x")]
    struct E<T> {
        #[source]
        src: Option<T>,
    }
  )");
  const std::string text = e.text();
  EXPECT_TRUE(contains(
      text, canon_rust("impl<T> faultmark::__private::Error for E<T> where T: faultmark::__private::Error + 'static, "
                       "Self: ::core::fmt::Debug + ::core::fmt::Display {")));
  // `Option::as_ref` is called by its path, which no method of the user's can displace. The
  // type parameter inside the `Option` is taken as it is: the whole unwrapping points at that
  // type, resolved at the call site.
  EXPECT_TRUE(contains(text, canon_rust("::core::option::Option::Some(::core::option::Option::as_ref(&self.src)?)")));
  EXPECT_EQ(e.spans("Some ( :: core :: option :: Option :: as_ref ( & self . src ) ? )"),
            "[Some (]@call_site [:: core :: option :: Option :: as_ref ( & self . src ) ?]@5:21-5:22/call_site "
            "[)]@call_site");
  // The bound is on the type inside the `Option`, with its input span.
  EXPECT_EQ(e.spans("where T : faultmark"), "[where]@call_site [T]@5:21-5:22 [: faultmark]@call_site");

  // A type inside the `Option` that may point to an error object goes through the runtime's
  // `source`, at that type; `Option::as_ref` points at the member, the borrow at `source` in
  // `#[source]`.
  const Expanded wrapped = expand(R"(
    #[error("x")]
    struct E {
        #[source]
        src: Option<io::Error>,
    }
  )");
  EXPECT_TRUE(contains(wrapped.text(), canon_rust("::core::option::Option::Some(faultmark::__private::source("
                                                  "::core::option::Option::as_ref(&self.src)?).faultmark_source())")));
  EXPECT_EQ(wrapped.spans("Some ( faultmark :: __private :: source ( :: core :: option :: Option :: as_ref ( "
                          "& self . src ) ? ) . faultmark_source ( ) )"),
            "[Some (]@call_site [faultmark :: __private :: source]@5:25-5:30/call_site [(]@5:25-5:30 "
            "[:: core :: option :: Option :: as_ref]@5:9-5:12/call_site [(]@5:9-5:12 [&]@4:11-4:17 "
            "[self]@4:11-4:17/call_site [.]@4:11-4:17 [src ) ?]@5:9-5:12 "
            "[) . faultmark_source ( )]@5:25-5:30 [)]@call_site");
}

TEST(ExpandStruct, UserWhereClauseWithTrailingCommaGetsNoSecondComma) {
  for (const char* clause : {"where T: Clone,", "where T: Clone"}) {
    SCOPED_TRACE(clause);
    const Expanded e = expand(std::string("#[error(\"x\")] struct E<T> ") + clause + " { #[source] src: T }");
    EXPECT_TRUE(contains(
        e.text(),
        canon_rust(
            "impl<T> faultmark::__private::Error for E<T> where T: Clone, T: faultmark::__private::Error + 'static, "
            "Self: ::core::fmt::Debug + ::core::fmt::Display {")));
    EXPECT_TRUE(contains(e.text(), canon_rust(std::string("impl<T> ::core::fmt::Display for E<T> ") + clause + " {")));
  }
}

// The provide method's body for each combination of source and backtrace fields.
TEST(ExpandStruct, ProvideBodies) {
  struct Case {
    const char* fields;
    const char* body;
  };
  const Case cases[] = {
      // P4 alone, no import: a marked backtrace field and no source.
      {"#[backtrace] bt: Backtrace", "request.provide_ref::<faultmark::__private::Backtrace>(&self.bt);"},
      // A field taken for its type: offered if that type is the standard `Backtrace`.
      {"backtrace: Backtrace", "faultmark::__private::offer(&self.backtrace).faultmark_offer(request);"},
      // P3 alone.
      {"#[backtrace] bt: Option<Backtrace>",
       "if let ::core::option::Option::Some(backtrace) = &self.bt {"
       "    request.provide_ref::<faultmark::__private::Backtrace>(backtrace);"
       "}"},
      // P5 with P2 and no P3/P4: the source is also the backtrace field.
      {"#[source] #[backtrace] inner: Inner",
       "faultmark::__private::Error::provide(faultmark::__private::source(&self.inner).faultmark_source(), request);"},
      // P5 with P1 and no P3/P4.
      {"#[source] #[backtrace] inner: Option<Inner>",
       "if let ::core::option::Option::Some(source) = &self.inner {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);"
       "}"},
      // P5 with P2 then P3.
      {"#[source] inner: Inner, #[backtrace] backtrace: Option<Backtrace>",
       "faultmark::__private::Error::provide(faultmark::__private::source(&self.inner).faultmark_source(), request);"
       "if let ::core::option::Option::Some(backtrace) = &self.backtrace {"
       "    request.provide_ref::<faultmark::__private::Backtrace>(backtrace);"
       "}"},
      // P5 with P1 then the offer of a field taken for its type.
      {"source: Option<Inner>, trace: std::backtrace::Backtrace",
       "if let ::core::option::Option::Some(source) = &self.source {"
       "    faultmark::__private::Error::provide(faultmark::__private::source(source).faultmark_source(), request);"
       "}"
       "faultmark::__private::offer(&self.trace).faultmark_offer(request);"},
      // A transparent struct forwards to its field, marked or not, whatever the field's roles.
      {"#[error(transparent)] struct E { #[backtrace] inner: Inner }",
       "faultmark::__private::Error::provide(faultmark::__private::source(&self.inner).faultmark_source(), request);"},
      {"#[error(transparent)] struct E { source: Backtrace }",
       "faultmark::__private::Error::provide(faultmark::__private::source(&self.source).faultmark_source(), request);"},
      // A packed struct's marked field is offered (its type check then fails as a hand-written
      // borrow would).
      {"#[repr(packed)] #[error(\"x\")] struct E { #[backtrace] bt: Backtrace }",
       "request.provide_ref::<faultmark::__private::Backtrace>(&self.bt);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // A case that names `struct` is the whole item.
    const std::string fields = c.fields;
    const Expanded e =
        expand(fields.find("struct ") != std::string::npos ? fields : "#[error(\"x\")] struct E { " + fields + " }");
    EXPECT_TRUE(contains(
        e.text(),
        canon_rust(
            std::string(
                "fn provide<'_request>(&'_request self, request: &mut faultmark::__private::Request<'_request>) {") +
            c.body + "}")))
        << e.text();
  }
}

TEST(ExpandStruct, ProvideSourceFormsPointAtTheSourceMember) {
  const Expanded e = expand(
      "#[error(\"x\")]\n"
      "struct E {\n"
      "    #[source] inner: Option<Inner>,\n"
      "    backtrace: Backtrace,\n"
      "}\n");
  // P1: every literal token at the member `inner`, except `request` (call site) and the member;
  // the names among them (the path, `source`, `self`) resolve at the call site.
  EXPECT_EQ(
      e.spans("if let :: core :: option :: Option :: Some ( source ) = & self . inner { faultmark :: __private :: "
              "Error :: provide ( faultmark :: __private :: source ( source ) . faultmark_source ( ) , request ) ; }"),
      "[if let :: core :: option :: Option :: Some]@3:15-3:20/call_site [(]@3:15-3:20 [source]@3:15-3:20/call_site [) "
      "= &]@3:15-3:20 [self]@3:15-3:20/call_site [. inner {]@3:15-3:20 [faultmark :: __private :: Error :: "
      "provide]@3:15-3:20/call_site [(]@3:15-3:20 [faultmark :: __private :: source]@3:15-3:20/call_site [(]@3:15-3:20 "
      "[source]@3:15-3:20/call_site [) . faultmark_source ( ) ,]@3:15-3:20 [request]@call_site [) ; }]@3:15-3:20");
  // The offer of a field taken for its type is all call site but the member.
  EXPECT_EQ(e.spans("faultmark :: __private :: offer ( & self . backtrace ) . faultmark_offer ( request ) ;"),
            "[faultmark :: __private :: offer ( & self .]@call_site [backtrace]@4:5-4:14 [) . faultmark_offer ( "
            "request ) ;]@call_site");
}

TEST(ExpandStruct, PlainProvideSourcePointsAtTheMember) {
  const Expanded e = expand(
      "#[error(\"x\")]\n"
      "struct E(#[source] Inner, Backtrace);\n");
  // Tuple members print as indices and carry the message's span.
  EXPECT_TRUE(contains(e.text(), canon_rust(R"(
    fn provide<'_request>(&'_request self, request: &mut faultmark::__private::Request<'_request>) {
        faultmark::__private::Error::provide(faultmark::__private::source(&self.0).faultmark_source(), request);
        faultmark::__private::offer(&self.1).faultmark_offer(request);
    }
  )")));
  EXPECT_EQ(e.spans("faultmark :: __private :: Error :: provide ( faultmark :: __private :: source ( & self . 0 ) . "
                    "faultmark_source ( ) , request ) ;"),
            "[faultmark :: __private :: Error :: provide]@1:9-1:12/call_site [(]@1:9-1:12 [faultmark :: __private :: "
            "source]@1:9-1:12/call_site [( &]@1:9-1:12 [self]@1:9-1:12/call_site [. 0 ) . faultmark_source ( ) "
            ",]@1:9-1:12 [request]@call_site [) ;]@1:9-1:12");
  EXPECT_TRUE(contains(e.text(), canon_rust("let Self (_0, _1) = self;")));
  EXPECT_EQ(e.spans("( _0 , _1 )"),
            "[(]@call_site [_0]@1:9-1:12/call_site [,]@call_site [_1]@1:9-1:12/call_site "
            "[)]@call_site");
}

TEST(ExpandStruct, NoProvideOptionDropsTheProvideMethod) {
  Options options;
  options.provide = false;
  const Expanded e = expand("#[error(\"x\")] struct E { #[source] inner: Inner, backtrace: Backtrace }", options);
  EXPECT_FALSE(contains(e.text(), "provide"));
  EXPECT_TRUE(contains(
      e.text(),
      canon_rust("::core::option::Option::Some(faultmark::__private::source(&self.inner).faultmark_source()) } }")));
}

// A packed struct's fields cannot be borrowed: a field taken for its type is not offered, and
// with nothing else to provide there is no `provide`.
TEST(ExpandStruct, PackedStructOffersNoFieldTakenForItsType) {
  const Expanded e = expand("#[repr(packed)] #[error(\"x\")] struct E { backtrace: Backtrace }");
  EXPECT_FALSE(contains(e.text(), "provide")) << e.text();
}

// A marked backtrace field that `provide` offers as it is gets a type check after the impls, with
// or without `provide`: the same coercion `provide` makes, in a method that is never called.
TEST(ExpandStruct, MarkedBacktraceIsTypeCheckedOnEveryCompiler) {
  Options options;
  options.provide = false;
  const Expanded e = expand(
      "#[error(\"x\")]\n"
      "struct S<'a, T: Clone> where T: Default {\n"
      "    #[backtrace] trace: Option<Backtrace>,\n"
      "    name: &'a T,\n"
      "}\n",
      options);
  EXPECT_FALSE(contains(e.text(), "provide"));
  EXPECT_TRUE(contains(e.text(), canon_rust(R"(
    #[automatically_derived]
    impl<'a, T: Clone> faultmark::__private::BacktraceCheck for S<'a, T> where T: Default {
        #[inline]
        fn backtrace_check(&self) {
            if let ::core::option::Option::Some(backtrace) = &self.trace {
                let _: &faultmark::__private::Backtrace = backtrace;
            }
        }
    }
  )")))
      << e.text();
  // The reference is shown at the field, where the mismatch names the field's type; the
  // expected type at `backtrace` of the attribute, as the reason. The local resolves at the
  // mixed site, which no name of the user's reaches; the paths and `self` at the call site.
  EXPECT_EQ(e.spans("= & self . trace {"), "[= &]@3:18-3:23 [self]@3:18-3:23/call_site [. trace {]@3:18-3:23");
  EXPECT_EQ(e.spans("let _ : & faultmark :: __private :: Backtrace = backtrace ;"),
            "[let _]@3:18-3:23/call_site [:]@3:18-3:23 [&]@3:7-3:16 "
            "[faultmark :: __private :: Backtrace]@3:7-3:16/call_site [=]@3:18-3:23 "
            "[backtrace]@3:18-3:23/mixed_site [;]@3:18-3:23");

  // Which fields are checked: those `provide` offers as they are.
  struct Case {
    const char* item;
    const char* check;  // nullptr: no check
  };
  const Case cases[] = {
      {"struct E { #[backtrace] bt: Backtrace }", "let _: &faultmark::__private::Backtrace = &self.bt;"},
      {"struct E { #[source] inner: Inner, #[backtrace] bt: Backtrace }",
       "let _: &faultmark::__private::Backtrace = &self.bt;"},
      // A tuple field: its index shown at its type, as the rest of the check.
      {"struct E(u8, #[backtrace] String);", "let _: &faultmark::__private::Backtrace = &self.1;"},
      // Taken for its type: an ordinary field where it is not the standard `Backtrace`.
      {"struct E { backtrace: Backtrace }", nullptr},
      // Asked as the source.
      {"struct E { #[source] #[backtrace] inner: Inner }", nullptr},
      {"struct E(#[from] #[backtrace] Inner);", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const Expanded checked = expand(std::string("#[error(\"x\")] ") + c.item);
    if (c.check == nullptr) {
      EXPECT_FALSE(contains(checked.text(), "BacktraceCheck")) << checked.text();
    } else {
      EXPECT_TRUE(contains(checked.text(), canon_rust(std::string("fn backtrace_check(&self) {") + c.check + "} }")))
          << checked.text();
    }
  }
  EXPECT_EQ(expand("#[error(\"x\")]\nstruct E(u8, #[backtrace] String);\n").spans("self . 1 ;"),
            "[self]@2:27-2:33/call_site [. 1 ;]@2:27-2:33");
  // A transparent field is forwarded to, never offered.
  EXPECT_FALSE(contains(expand("#[error(transparent)] struct E(#[backtrace] Inner);").text(), "BacktraceCheck"));
}

TEST(ExpandStruct, FromInitializers) {
  struct Case {
    const char* body;
    const char* from;
    const char* init;
  };
  const Case cases[] = {
      {"(#[from] io::Error);", "io::Error", "E { 0: source, }"},
      {"{ #[from] inner: Option<io::Error> }", "io::Error", "E { inner: ::core::option::Option::Some(source), }"},
      {"{ #[from] source: Inner, #[backtrace] bt: Option<Backtrace> }", "Inner",
       "E { source: source, bt: ::core::option::Option::Some(faultmark::__private::Backtrace::capture()), }"},
      {"{ #[from] source: Inner, bt: Backtrace }", "Inner",
       "E { source: source, bt: ::core::convert::From::from(faultmark::__private::Backtrace::capture()), }"},
      // The from field is also the backtrace field: it is initialised once.
      {"{ #[from] #[backtrace] source: Inner }", "Inner", "E { source: source, }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Expanded e = expand(std::string("#[error(\"x\")] struct E ") + c.body);
    EXPECT_TRUE(contains(e.text(), canon_rust(std::string("impl ::core::convert::From<") + c.from +
                                              "> for E { fn from(source: " + c.from + ") -> Self {" + c.init + "} }")))
        << e.text();
  }
}

TEST(ExpandStruct, DisplayBoundsFollowFieldOrderAndTraitOrder) {
  const Expanded e = expand(R"(
    #[error("{c} {a:?} {a}")]
    struct E<T, U> { a: T, b: u8, c: U }
  )");
  EXPECT_TRUE(
      contains(e.text(), canon_rust("impl<T, U> ::core::fmt::Display for E<T, U> "
                                    "where T: ::core::fmt::Debug + ::core::fmt::Display, U: ::core::fmt::Display {")))
      << e.text();
  // The Error impl has only the Self predicate: no field is a source.
  EXPECT_TRUE(contains(e.text(), canon_rust("impl<T, U> faultmark::__private::Error for E<T, U> where Self: "
                                            "::core::fmt::Debug + ::core::fmt::Display {}")));
}

// Only a field whose type may be a path is shown through the runtime's `display`, by its path;
// any other is the binding itself, which the compiler reports at the format string when it has no
// `Display`. Nothing is imported.
TEST(ExpandStruct, PathFieldsShowThroughTheDisplayHelper) {
  const Expanded e = expand(R"rs(
    #[error("cannot read {path} as {name} ({path:?})")]
    struct ReadError { path: PathBuf, name: String, #[source] io: std::io::Error }
  )rs");
  EXPECT_TRUE(contains(e.text(), canon_rust(R"rs(
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        let Self {path, name, io} = self;
        ::core::write!(__formatter, "cannot read {path} as {name} ({__path:?})",
            path = faultmark::__private::display(path).faultmark_display(), name = name, __path = path)
    }
  )rs")))
      << e.text();
  EXPECT_FALSE(contains(e.text(), canon_rust("use faultmark"))) << e.text();
}

// The generated impls allow `deprecated` exactly when the item names it: a deprecated struct or
// field, which the generated code uses, or a lint attribute the user wrote for something
// deprecated the item repeats; then every impl gets it, and nothing else gets any allow.
TEST(ExpandStruct, DeprecatedIsAllowedOnlyWhereTheItemNamesIt) {
  struct Case {
    const char* item;
    std::size_t allows;
  };
  const Case cases[] = {
      {"#[error(\"x\")] struct E { #[from] s: io::Error }", 0},
      {"#[doc = \"deprecated\"] #[error(\"deprecated {x}\")] struct E { x: u8 }", 0},
      {"#[deprecated] #[error(\"x\")] struct E { #[from] s: io::Error }", 3},
      {"#[error(\"x\")] struct E { #[deprecated] x: u8, #[source] s: io::Error }", 2},
      {"#[error(\"x\")] struct E(#[allow(deprecated)] #[from] Old);", 3},
      {"#[cfg_attr(feature = \"old\", deprecated(note = \"n\"))] #[error(transparent)] struct E(Inner);", 2},
      {"struct E { #[expect(deprecated)] source: Old }", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string text = expand(c.item).text();
    std::size_t allows = 0;
    for (std::size_t at = text.find("# [ allow"); at != std::string::npos; at = text.find("# [ allow", at + 1))
      ++allows;
    EXPECT_EQ(allows, c.allows) << text;
    if (c.allows != 0) {
      EXPECT_TRUE(contains(text, canon_rust("#[allow(deprecated)] #[automatically_derived] impl"))) << text;
    }
  }
}

// A message written by a function: called with every field by reference, in declaration order,
// then the formatter; the fields it is given add no bound (the function states what it needs),
// so a generic struct's Display impl has none, while the Error impl keeps `Self`'s.
TEST(ExpandStruct, FunctionMessageGetsEveryFieldAndNoBound) {
  const Expanded e = expand(
      "#[error(fmt = render::<T>)]\n"
      "struct W<T> { code: u16, value: T }\n");
  EXPECT_EQ(e.text(), canon_rust(std::string(error_attrs) + R"(
    impl<T> faultmark::__private::Error for W<T> where Self: ::core::fmt::Debug + ::core::fmt::Display {}
    #[automatically_derived]
    impl<T> ::core::fmt::Display for W<T> {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            let Self {code, value} = self;
            render::<T>(code, value, __formatter)
        }
    }
  )"));
  // The call is shown at the path: a signature that refuses it is reported there.
  EXPECT_EQ(e.spans("render :: < T > ( code , value , __formatter )"),
            "[render]@1:15-1:21 [:]@1:21-1:22 [:]@1:22-1:23 [<]@1:23-1:24 [T]@1:24-1:25 [>]@1:25-1:26 "
            "[(]@1:15-1:21 [code]@1:15-1:21/call_site [,]@1:15-1:21 [value]@1:15-1:21/call_site "
            "[,]@1:15-1:21 [__formatter]@1:15-1:21/mixed_site [)]@1:15-1:21");
}

TEST(ExpandStruct, FunctionMessageShapes) {
  struct Case {
    const char* item;
    const char* body;  // of `fmt`
  };
  const Case cases[] = {
      {"#[error(fmt = f)] struct E(u8, String);", "let Self(_0, _1) = self; f(_0, _1, __formatter)"},
      {"#[error(fmt = f)] struct E;", "let Self {} = self; f(__formatter)"},
      {"#[error(fmt = f)] struct E { r#type: u8 }", "let Self {r#type} = self; f(r#type, __formatter)"},
      // Packed: every field is copied, since every field is passed.
      {"#[repr(packed)] #[error(fmt = f)] struct E(u8, u32);",
       "let _0 = &{ self.0 }; let _1 = &{ self.1 }; f(_0, _1, __formatter)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const Expanded e = expand(c.item);
    EXPECT_TRUE(contains(e.text(), canon_rust(std::string("-> ::core::fmt::Result {") + c.body + "}"))) << e.text();
    EXPECT_FALSE(contains(e.text(), "faultmark :: __private :: display")) << e.text();
  }
}

}  // namespace
