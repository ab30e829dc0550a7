// The derive input (attributes, visibility, item kinds, bodies, variants, discriminants), the
// cursor's reads and errors, attribute shapes, and the expression paths the scanner steps
// over. Errors are checked with their positions; every parse must consume the whole input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/model_fixture.hpp"
#include "syntax/attr.hpp"
#include "syntax/cursor.hpp"
#include "syntax/derive.hpp"
#include "syntax/expr.hpp"
#include "syntax/ident.hpp"
#include "syntax/ty.hpp"

namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

namespace {

// ---------------------------------------------------------------------------------------------
// Derive input.

TEST(SyntaxDerive, StructWithNamedFields) {
  // The newlines in the literal matter: the positions checked below count lines and columns in
  // this text, so a changed indent or line moves them.
  ParseAttempt p = try_parse(
      "/// Docs.\n"
      "#[derive(Error)]\n"
      "pub(crate) struct ReadError<'a, T> where T: Clone {\n"
      "    #[source] pub io: std::io::Error,\n"
      "    path: &'a T,\n"
      "}");
  ASSERT_TRUE(p.input.ok()) << p.outcome();
  const syn::DeriveInput& d = *p.input;
  EXPECT_EQ(d.kind, syn::DataKind::Struct);
  EXPECT_EQ(d.keyword->text, "struct");
  EXPECT_EQ(d.ident->text, "ReadError");
  EXPECT_EQ(p.fixture.span(d.ident->span), "3:19-3:28");
  EXPECT_EQ(text(d.vis), rust_text("pub(crate)"));
  ASSERT_EQ(d.attrs.size(), 2u);
  EXPECT_TRUE(d.attrs[0].path_is("doc"));
  // The lexer turns a doc comment into a `doc` attribute with a value, so it counts as the first
  // of the two attributes and has the name-value style.
  EXPECT_EQ(d.attrs[0].style, syn::AttrStyle::NameValue);
  EXPECT_TRUE(d.attrs[1].path_is("derive"));
  EXPECT_EQ(d.generics.params.size(), 2u);
  EXPECT_TRUE(d.generics.where_clause.present());
  EXPECT_EQ(d.fields.style, syn::FieldsStyle::Named);
  ASSERT_NE(d.fields.group, nullptr);
  EXPECT_TRUE(d.fields.group->is_open(tok::Delimiter::Brace));
  ASSERT_EQ(d.fields.fields.size(), 2u);

  const syn::Field& io = d.fields.fields[0];
  EXPECT_EQ(io.ident->text, "io");
  EXPECT_EQ(text(io.vis), "pub");
  ASSERT_EQ(io.attrs.size(), 1u);
  EXPECT_TRUE(io.attrs[0].path_is("source"));
  EXPECT_EQ(text(io.ty.tokens), rust_text("std::io::Error"));
  // The field's own range starts at its attributes and ends with its type; the comma after it is
  // not part of it.
  EXPECT_EQ(text(io.tokens), rust_text("#[source] pub io: std::io::Error"));

  const syn::Field& path = d.fields.fields[1];
  EXPECT_TRUE(path.vis.empty());
  EXPECT_EQ(path.ty.kind, syn::TypeKind::Reference);
  EXPECT_EQ(text(path.tokens), rust_text("path: &'a T"));
  // A field's error range runs from its first token to the last token of its type.
  syn::Error on_field = syn::error_spanned(path.tokens, "x");
  EXPECT_EQ(p.fixture.span_range(on_field.messages[0].start, on_field.messages[0].end), "5:5-5:9 5:15-5:16");

  // The item's range runs over the entire stream, from the doc comment to the closing brace, with
  // nothing left outside it.
  EXPECT_EQ(d.tokens.begin, p.fixture.tokens.begin());
  EXPECT_EQ(d.tokens.end, p.fixture.tokens.end());
  syn::Error on_item = syn::error_spanned(d.tokens, "x");
  EXPECT_EQ(p.fixture.span_range(on_item.messages[0].start, on_item.messages[0].end), "1:1-1:10 3:51-6:2");
}

// Runs through the body shapes of a struct. The where clause stands before a named body but after
// a tuple body, and both places must end up in the same `where_clause` record.
TEST(SyntaxDerive, StructBodies) {
  struct Case {
    const char* source;
    syn::FieldsStyle style;
    std::size_t fields;
    bool where;
  };
  const Case cases[] = {
      {"struct S;", syn::FieldsStyle::Unit, 0, false},
      {"struct S {}", syn::FieldsStyle::Named, 0, false},
      {"struct S { a: u8, }", syn::FieldsStyle::Named, 1, false},
      {"struct S { a: u8, b: u16 }", syn::FieldsStyle::Named, 2, false},
      {"struct S();", syn::FieldsStyle::Unnamed, 0, false},
      {"struct S(u8, pub u16,);", syn::FieldsStyle::Unnamed, 2, false},
      {"struct S<T>(T) where T: X;", syn::FieldsStyle::Unnamed, 1, true},
      {"struct S<T> where T: X;", syn::FieldsStyle::Unit, 0, true},
      {"struct S<T> where T: X { a: T }", syn::FieldsStyle::Named, 1, true},
      {"struct r#type { r#match: u8 }", syn::FieldsStyle::Named, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ParseAttempt p = try_parse(c.source);
    ASSERT_TRUE(p.input.ok()) << p.outcome();
    EXPECT_EQ(p.input->fields.style, c.style);
    EXPECT_EQ(p.input->fields.fields.size(), c.fields);
    EXPECT_EQ(p.input->generics.where_clause.present(), c.where);
    // A body with no fields is not the same as no body: `struct S {}` and `struct S();` have a
    // group, and `struct S;` has a null pointer there.
    EXPECT_EQ(p.input->fields.group == nullptr, c.style == syn::FieldsStyle::Unit);
  }
  ParseAttempt tuple = try_parse("struct S(u8, pub u16);");
  ASSERT_TRUE(tuple.input.ok());
  // Tuple fields have no name, so `ident` is null and code that reads names must test the style or
  // the pointer first.
  EXPECT_EQ(tuple.input->fields.fields[0].ident, nullptr);
  EXPECT_EQ(text(tuple.input->fields.fields[1].tokens), rust_text("pub u16"));
}

// Separates visibility from the type that follows it. Named and tuple fields need separate tables
// because a tuple field has no name between the two, which makes a parenthesised group after `pub`
// ambiguous.
TEST(SyntaxDerive, VisibilityForms) {
  struct Case {
    const char* field;
    const char* vis;
    const char* ty;
  };
  const Case named[] = {
      {"a: u8", "", "u8"},
      {"pub a: u8", "pub", "u8"},
      {"pub(crate) a: u8", "pub(crate)", "u8"},
      {"pub(self) a: u8", "pub(self)", "u8"},
      {"pub(super) a: u8", "pub(super)", "u8"},
      {"pub(in a::b) a: u8", "pub(in a::b)", "u8"},
      {"pub(in ::a) a: u8", "pub(in ::a)", "u8"},
      {"crate a: u8", "crate", "u8"},
  };
  for (const Case& c : named) {
    SCOPED_TRACE(c.field);
    // The `std::string` has to come first: `+` does not join two character pointers.
    ParseAttempt p = try_parse(std::string("struct S { ") + c.field + " }");
    ASSERT_TRUE(p.input.ok()) << p.outcome();
    const syn::Field& f = p.input->fields.fields[0];
    EXPECT_EQ(text(f.vis), rust_text(c.vis));
    EXPECT_EQ(text(f.ty.tokens), rust_text(c.ty));
  }
  // In a tuple field, a group after `pub` that is not a restriction is the field's type.
  const Case unnamed[] = {
      {"pub (u8, u16)", "pub", "(u8, u16)"},
      {"pub (crate::A)", "pub", "(crate::A)"},
      {"pub(crate) (u8)", "pub(crate)", "(u8)"},
      {"crate::A", "", "crate::A"},
      {"pub ()", "pub", "()"},
  };
  // The deciding cases are `pub (crate::A)`, where `crate` is followed by a path and the group is
  // thus a type, and `crate::A`, where `crate` starts the type, unlike in the named form `crate a:
  // u8`.
  for (const Case& c : unnamed) {
    SCOPED_TRACE(c.field);
    ParseAttempt p = try_parse(std::string("struct S(") + c.field + ");");
    ASSERT_TRUE(p.input.ok()) << p.outcome();
    const syn::Field& f = p.input->fields.fields[0];
    EXPECT_EQ(text(f.vis), rust_text(c.vis));
    EXPECT_EQ(text(f.ty.tokens), rust_text(c.ty));
  }
  // The same visibility reader must work in front of an item, here with a path after `in`.
  ParseAttempt item = try_parse("pub(in crate::x) enum E {}");
  ASSERT_TRUE(item.input.ok()) << item.outcome();
  EXPECT_EQ(text(item.input->vis), rust_text("pub(in crate::x)"));
}

TEST(SyntaxDerive, VisibilityForwardedByAMacroInAnInvisibleGroup) {
  // `$vis struct S { $vis a: u8 }` with `$vis` empty for the item and `pub` for the field.
  tok::TokenStream s;
  // The stream is built by hand because source text cannot spell an invisible group. The inner
  // call opens the group and returns its index, and closing that at once leaves it empty. The
  // small numbers given to the tokens below are arbitrary spans with no table behind them.
  s.close(s.open(tok::Delimiter::None, tok::call_site));
  s.push_ident("struct", 1);
  s.push_ident("S", 2);
  // `open` returns the index that `close` needs to link the two ends. Groups must be closed from
  // the inside out, so `vis` is closed before `body`.
  std::size_t body = s.open(tok::Delimiter::Brace, 3);
  std::size_t vis = s.open(tok::Delimiter::None, 4);
  s.push_ident("pub", 4);
  s.close(vis);
  s.push_ident("a", 5);
  s.push_punct(':', tok::Spacing::Alone, 6);
  s.push_ident("u8", 7);
  s.close(body);
  syn::Result<syn::DeriveInput> d = syn::parse_derive_input(s);
  // The spans here belong to no fixture, so the failure output shows the message text without a
  // position.
  ASSERT_TRUE(d.ok()) << d.error().messages[0].text;
  // The empty fragment is no visibility at all; the field's keeps its group whole.
  EXPECT_TRUE(d->vis.empty());
  // Three tokens: the opening of the invisible group, `pub`, and its closing. The group itself
  // does not show in the printed text checked on the next line.
  EXPECT_EQ(d->fields.fields[0].vis.size(), 3u);
  EXPECT_EQ(text(d->fields.fields[0].vis), "pub");
}

// Checks that variants are split at the right commas. Those in `f::<u8, u16>()` and `<T as Tr<A,
// B>>::C + 1` sit inside angle brackets, which are plain punctuation and not token groups, so the
// reader has to follow the expression to see that the discriminant goes on.
TEST(SyntaxDerive, EnumVariants) {
  ParseAttempt p = try_parse(
      "enum E<T> where T: X {\n"
      "    #[error(\"a\")] A,\n"
      "    B(T, #[source] u8),\n"
      "    C { x: T },\n"
      "    D = 1,\n"
      "    F = (1 << 3),\n"
      "    G = f::<u8, u16>(),\n"
      "    H = <T as Tr<A, B>>::C + 1,\n"
      "    I = -2\n"
      "}");
  ASSERT_TRUE(p.input.ok()) << p.outcome();
  const syn::DeriveInput& d = *p.input;
  EXPECT_EQ(d.kind, syn::DataKind::Enum);
  EXPECT_TRUE(d.generics.where_clause.present());
  ASSERT_EQ(d.variants.size(), 8u);
  const syn::Variant& a = d.variants[0];
  EXPECT_EQ(a.ident->text, "A");
  ASSERT_EQ(a.attrs.size(), 1u);
  EXPECT_EQ(a.fields.style, syn::FieldsStyle::Unit);
  // A variant's range includes its attributes, as a field's does, and leaves out the comma.
  EXPECT_EQ(text(a.tokens), rust_text("#[error(\"a\")] A"));
  const syn::Variant& b = d.variants[1];
  EXPECT_EQ(b.fields.style, syn::FieldsStyle::Unnamed);
  ASSERT_EQ(b.fields.fields.size(), 2u);
  EXPECT_EQ(b.fields.fields[1].attrs.size(), 1u);
  EXPECT_EQ(text(b.tokens), rust_text("B(T, #[source] u8)"));
  const syn::Variant& c = d.variants[2];
  EXPECT_EQ(c.fields.style, syn::FieldsStyle::Named);
  EXPECT_EQ(c.fields.fields[0].ident->text, "x");

  const char* discriminants[] = {"1", "(1 << 3)", "f::<u8, u16>()", "<T as Tr<A, B>>::C + 1", "-2"};
  // The three variants without a value come first, so `D` has index 3 and `I` has index 7, in the
  // order of the table above.
  for (std::size_t i = 0; i < 5; ++i) {
    const syn::Variant& v = d.variants[3 + i];
    EXPECT_EQ(text(v.discriminant), rust_text(discriminants[i]));
    // The expected text is put together from name, `=` and value, which shows that the
    // discriminant is also part of the variant's own range.
    EXPECT_EQ(text(v.tokens), rust_text(std::string(v.ident->text) + " = " + discriminants[i]));
  }
  EXPECT_TRUE(a.discriminant.empty());
}

TEST(SyntaxDerive, UnionAndEmptyEnum) {
  ParseAttempt u = try_parse("union U<T: Copy> { a: T, b: u8 }");
  ASSERT_TRUE(u.input.ok()) << u.outcome();
  EXPECT_EQ(u.input->kind, syn::DataKind::Union);
  EXPECT_EQ(u.input->keyword->text, "union");
  EXPECT_EQ(u.input->fields.fields.size(), 2u);
  // `union` is a keyword only before the item name; as a name it is an identifier.
  ParseAttempt named = try_parse("struct union;");
  ASSERT_TRUE(named.input.ok()) << named.outcome();
  EXPECT_EQ(named.input->ident->text, "union");

  ParseAttempt e = try_parse("enum E {}");
  ASSERT_TRUE(e.input.ok());
  EXPECT_TRUE(e.input->variants.empty());
}

// Larger items that mix the forms tested one by one elsewhere. Success is the whole check:
// leftover tokens are an error, so an item that parses has been read to its end.
TEST(SyntaxDerive, RealisticItemsParseWhole) {
  const char* items[] = {
      "#[derive(Error, Debug)]\n#[error(\"cannot read {path}\")]\npub struct ReadError { path: PathBuf, #[source] io: "
      "std::io::Error }",
      "#[derive(Error, Debug)]\npub enum DataStoreError {\n"
      "    #[error(\"data store disconnected\")]\n    Disconnect(#[from] io::Error),\n"
      "    #[error(\"the data for key `{0}` is not available\")]\n    Redaction(String),\n"
      "    #[error(\"invalid header (expected {expected:?}, found {found:?})\")]\n"
      "    InvalidHeader { expected: String, found: String },\n"
      "    #[error(\"unknown data store error\")]\n    Unknown,\n}",
      "#[error(transparent)]\npub struct Opaque(#[from] Box<dyn std::error::Error + Send + Sync + 'static>);",
      ("pub struct E<'a, T: ?Sized + fmt::Debug + 'a, const N: usize = 4> where for<'x> &'x T: IntoIterator, "
       "T: Iterator<Item: Clone>, [u8; N]: Sized { r: &'a T, a: [u8; N], f: PhantomData<fn() -> T> }"),
      "struct S<F>(F) where F: Fn(&str) -> Result<(), Box<dyn Error>> + Send + 'static;",
      "enum Op { Add = 1 << 0, Sub = 0x2, Mul = size_of::<u32>() as isize, Div = { 4 }, }",
      "pub(crate) union U<T: Copy> { a: T, b: ::core::mem::ManuallyDrop<Vec<T>> }",
      "struct Q<T: Tr> { x: <T as Tr>::Out, y: <T>::Item, z: Option<<T as Tr>::Out>, w: T::Assoc }",
      "struct P { a: *const u8, b: *mut [u8], c: &'static mut dyn FnMut(u8) -> u8, d: (u8,), e: () }",
      "struct M { a: my_macro!(u8), b: ::a::b![], c: unsafe extern \"C\" fn(i32, ...) -> !, d: impl Send }",
      "#[cfg_attr(feature = \"x\", derive(Clone))]\n/// Doc\nstruct Unit;",
      "struct Gat<T> where T: for<'a> Lend<Item<'a> = &'a u8> { t: T }",
  };
  for (const char* item : items) {
    SCOPED_TRACE(item);
    ParseAttempt p = try_parse(item);
    // `EXPECT_TRUE` rather than an assertion, so one refused item does not hide the result of the
    // others.
    EXPECT_TRUE(p.input.ok()) << p.outcome();
  }
}

// Words that are keywords only from edition 2018 on reach the derive as names only from 2015
// code, where they are identifiers: as the type's, a variant's and a field's name they are taken.
TEST(SyntaxDerive, NamesThatAreKeywordsOnlyInLaterEditions) {
  // Every word is tried in four places: as the name of a struct, of its field, of a variant, and
  // of a field in that variant.
  for (const char* word : {"async", "await", "dyn", "try"}) {
    SCOPED_TRACE(word);
    const std::string w(word);
    ParseAttempt named = try_parse("struct " + w + " { " + w + ": u8 }");
    ASSERT_TRUE(named.input.ok()) << named.outcome();
    EXPECT_TRUE(named.input->ident->is_ident(word));
    EXPECT_TRUE(named.input->fields.fields[0].ident->is_ident(word));
    ParseAttempt variant = try_parse("enum E { " + w + " { " + w + ": u8 } }");
    ASSERT_TRUE(variant.input.ok()) << variant.outcome();
  }
  // Keywords of every edition stay refused.
  for (const char* source : {"struct S { match: u8 }", "struct S { gen_: u8, fn: u8 }"}) {
    SCOPED_TRACE(source);
    // Just the refusal is checked here; the wording and position of such an error have a row in
    // the table below.
    EXPECT_FALSE(try_parse(source).input.ok());
  }
}

// Shared by the derive, attribute and path tests below. `error` has the form of
// `Fixture::first_message`: the text, then the spans of the first and last token at fault.
struct ErrorCase {
  const char* source;
  const char* error;
};

// Besides the wording this pins where an error at the end of something is placed. In `struct S {
// a: }` the braces end too early, so the closing brace at column 15 is reported; in `struct S(u8)`
// the input itself ends and the call site is used. A group that should not be there is reported at
// its opening delimiter alone, as in `union U(u8);`.
TEST(SyntaxDerive, ErrorsSitOnTheOffendingToken) {
  const ErrorCase cases[] = {
      {"", "unexpected end of input, expected `struct`, `enum` or `union` @ call_site call_site"},
      {"struct", "unexpected end of input, expected identifier @ call_site call_site"},
      {"fn f() {}", "expected `struct`, `enum` or `union` @ 1:1-1:3 1:1-1:3"},
      {"#![inner] struct S;", "expected `struct`, `enum` or `union` @ 1:1-1:2 1:1-1:2"},
      {"struct struct {}", "expected identifier @ 1:8-1:14 1:8-1:14"},
      {"struct S { type: u8 }", "expected identifier @ 1:12-1:16 1:12-1:16"},
      {"struct S { a u8 }", "expected `:` @ 1:14-1:16 1:14-1:16"},
      {"struct S { a:: u8 }", "expected `:` @ 1:13-1:14 1:13-1:14"},
      {"struct S { a: u8 b: u8 }", "expected `,` @ 1:18-1:19 1:18-1:19"},
      {"struct S { a: }", "unexpected end of input, expected type @ 1:15-1:16 1:15-1:16"},
      {"struct S(u8 u16);", "expected `,` @ 1:13-1:16 1:13-1:16"},
      {"struct S(u8)", "unexpected end of input, expected `;` @ call_site call_site"},
      {"struct S = 1;", "expected `where`, parentheses, curly braces or `;` @ 1:10-1:11 1:10-1:11"},
      {"struct S { a: u8 } x", "unexpected token @ 1:20-1:21 1:20-1:21"},
      {"struct S {} ;", "unexpected token @ 1:13-1:14 1:13-1:14"},
      {"struct S; struct T;", "unexpected token @ 1:11-1:17 1:11-1:17"},
      {"enum E", "unexpected end of input, expected curly braces @ call_site call_site"},
      {"enum E;", "expected curly braces @ 1:7-1:8 1:7-1:8"},
      {"enum E { A = }", "unexpected end of input, expected expression @ 1:14-1:15 1:14-1:15"},
      {"enum E { A B }", "expected `,` @ 1:12-1:13 1:12-1:13"},
      {"enum E { 1 }", "expected identifier @ 1:10-1:11 1:10-1:11"},
      {"union U;", "expected curly braces @ 1:8-1:9 1:8-1:9"},
      {"union U(u8);", "expected curly braces @ 1:8-1:9 1:8-1:9"},
      {"struct S(pub(in) u8);", "unexpected end of input, expected identifier @ 1:16-1:17 1:16-1:17"},
      {"struct S { #[] a: u8 }", "unexpected end of input, expected identifier @ 1:14-1:15 1:14-1:15"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    // Inputs that parse by mistake show up as `parsed` against the expected error.
    EXPECT_EQ(try_parse(c.source).outcome(), c.error);
  }
}

TEST(SyntaxDerive, ManyFieldsAndVariants) {
  // One pass over a long body; a quadratic reader would not finish in a test's time.
  const std::size_t n = 100000;
  std::string fields = "struct S {";
  std::string variants = "enum E {";
  for (std::size_t i = 0; i < n; ++i) {
    fields += " f" + std::to_string(i) + ": Vec<u8>,";
    variants += " V" + std::to_string(i) + "(u8),";
  }
  // Each piece above ends in a comma, so the body closes after a trailing one, which the parser
  // accepts.
  ParseAttempt s = try_parse(fields + "}");
  ASSERT_TRUE(s.input.ok()) << s.outcome();
  EXPECT_EQ(s.input->fields.fields.size(), n);
  ParseAttempt e = try_parse(variants + "}");
  ASSERT_TRUE(e.input.ok()) << e.outcome();
  EXPECT_EQ(e.input->variants.size(), n);
}

// ---------------------------------------------------------------------------------------------
// Attributes.

syn::Result<faultmark::Vec<syn::Attribute>> outer(const Fixture& f, syn::Cursor& c) {
  // The cursor is handed back through `c`, so a test can look at where reading stopped. It refers
  // to the tokens of `f`, as do the attributes, so the fixture must outlive both.
  c = syn::Cursor::over(f.tokens);
  return syn::parse_outer(c);
}

// The token after the path selects the style: nothing gives a plain path, an opening delimiter a
// list, and `=` a name with a value. Each row also checks which of the style-dependent fields are
// filled.
TEST(SyntaxAttr, Styles) {
  struct Case {
    const char* source;
    syn::AttrStyle style;
    const char* path;
    const char* ident;  // what ident() gives, or nullptr
    const char* value;  // NameValue: the value; List: the argument group
  };
  const Case cases[] = {
      {"#[a]", syn::AttrStyle::Path, "a", "a", ""},
      {"#[a::b]", syn::AttrStyle::Path, "a::b", nullptr, ""},
      {"#[::a]", syn::AttrStyle::Path, "::a", nullptr, ""},
      {"#[a(x, y)]", syn::AttrStyle::List, "a", "a", "(x, y)"},
      {"#[a[x]]", syn::AttrStyle::List, "a", "a", "[x]"},
      {"#[a{x}]", syn::AttrStyle::List, "a", "a", "{x}"},
      {"#[a::b(...)]", syn::AttrStyle::List, "a::b", nullptr, "(...)"},
      {"#[a = \"x\"]", syn::AttrStyle::NameValue, "a", "a", "\"x\""},
      {"#[a = 1 + 2]", syn::AttrStyle::NameValue, "a", "a", "1 + 2"},
      {"#[unsafe(no_mangle)]", syn::AttrStyle::List, "unsafe", "unsafe", "(no_mangle)"},
      {"/// doc", syn::AttrStyle::NameValue, "doc", "doc", "\" doc\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor;
    auto attrs = outer(f, cursor);
    ASSERT_TRUE(attrs.ok()) << f.first_message(attrs.error());
    ASSERT_EQ(attrs->size(), 1u);
    EXPECT_TRUE(cursor.eof());
    const syn::Attribute& a = (*attrs)[0];
    EXPECT_EQ(a.style, c.style);
    // With a single attribute in the source, its range has to equal the whole text, including `#`
    // and the brackets.
    EXPECT_EQ(text(a.tokens), f.text());
    EXPECT_EQ(text(a.path), rust_text(c.path));
    // `ident()` answers for a path of one plain segment. `a::b` has two and `::a` has a leading
    // separator, so both give null, and a caller must test for that.
    if (c.ident == nullptr) {
      EXPECT_EQ(a.ident(), nullptr);
    } else {
      ASSERT_NE(a.ident(), nullptr);
      EXPECT_EQ(a.ident()->text, c.ident);
      EXPECT_TRUE(a.path_is(c.ident));
    }
    if (c.style == syn::AttrStyle::List) {
      ASSERT_NE(a.args, nullptr);
      // `args` points at the opening delimiter and `next_tree` steps over the whole group, so the
      // two make a range that includes both delimiters.
      EXPECT_EQ(text({a.args, tok::next_tree(a.args)}), rust_text(c.value));
    } else if (c.style == syn::AttrStyle::NameValue) {
      ASSERT_NE(a.eq, nullptr);
      EXPECT_TRUE(a.eq->is_punct('='));
      EXPECT_EQ(text(a.value), rust_text(c.value));
    }
  }
}

// `r#error` counts as an identifier, yet does not match the name `error`. An attribute written in
// raw form is thus not taken for the derive's own.
TEST(SyntaxAttr, RawPathIsAnIdentifierButNotTheKeyword) {
  Fixture f = lex_fixture("#[r#error]");
  syn::Cursor c;
  auto attrs = outer(f, c);
  ASSERT_TRUE(attrs.ok());
  ASSERT_NE((*attrs)[0].ident(), nullptr);
  EXPECT_FALSE((*attrs)[0].path_is("error"));
}

TEST(SyntaxAttr, ArgsCursorWalksTheArgumentsAndEndsAtTheClosingDelimiter) {
  Fixture f = lex_fixture("#[error(\"x\", y)] #[doc = \"d\"]");
  syn::Cursor c;
  auto attrs = outer(f, c);
  ASSERT_TRUE(attrs.ok());
  ASSERT_EQ(attrs->size(), 2u);
  syn::Cursor args = (*attrs)[0].args_cursor();
  EXPECT_EQ(text(args.rest()), rust_text("\"x\", y"));
  EXPECT_EQ(f.span(args.end_span()), "1:15-1:16");
  // Three steps pass the string, the comma and `y`. The cursor then stands at its end, and an
  // error there is placed on the closing parenthesis at column 15, which `end_span` gave before.
  args.bump();
  args.bump();
  args.bump();
  EXPECT_TRUE(args.eof());
  EXPECT_EQ(f.first_message(args.error("expected string literal")),
            "unexpected end of input, expected string literal @ 1:15-1:16 1:15-1:16");
  // A name-value attribute has no argument group; its cursor is at the end from the start, so
  // callers can loop over it without testing the style.
  syn::Cursor none = (*attrs)[1].args_cursor();
  EXPECT_TRUE(none.eof());
}

// `#!` is no error for this reader: it returns the attributes found so far and leaves the cursor
// before the inner one for the caller to deal with.
TEST(SyntaxAttr, InnerAttributeEndsTheList) {
  Fixture f = lex_fixture("#[a] #![b] #[c]");
  syn::Cursor c;
  auto attrs = outer(f, c);
  ASSERT_TRUE(attrs.ok());
  EXPECT_EQ(attrs->size(), 1u);
  EXPECT_EQ(text(c.rest()), rust_text("#![b] #[c]"));
}

TEST(SyntaxAttr, ErrorsAndTheWholeAttributeRange) {
  const ErrorCase cases[] = {
      {"#[]", "unexpected end of input, expected identifier @ 1:3-1:4 1:3-1:4"},
      {"#[a b]", "expected `=`, parentheses, brackets or braces @ 1:5-1:6 1:5-1:6"},
      {"#[a(x) y]", "unexpected token @ 1:8-1:9 1:8-1:9"},
      {"#[a =]", "unexpected end of input, expected expression @ 1:6-1:7 1:6-1:7"},
      {"#[a::]", "unexpected end of input, expected identifier @ 1:6-1:7 1:6-1:7"},
      {"#[1]", "expected identifier @ 1:3-1:4 1:3-1:4"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor;
    auto attrs = outer(f, cursor);
    ASSERT_FALSE(attrs.ok());
    EXPECT_EQ(f.first_message(attrs.error()), c.error);
    // A failed read leaves the cursor where it began, even when the fault lies deep inside the
    // brackets.
    EXPECT_EQ(cursor.position(), f.tokens.begin());
  }
  Fixture f = lex_fixture("#[source]");
  syn::Cursor cursor;
  auto attrs = outer(f, cursor);
  syn::Error whole = syn::error_spanned((*attrs)[0].tokens, "duplicate");
  // An attribute consists of two trees, `#` and the bracket group, so the range starts with the
  // span of `#` alone and ends with the span of the whole `[source]`.
  EXPECT_EQ(f.span_range(whole.messages[0].start, whole.messages[0].end), "1:1-1:2 1:2-1:10");
}

// ---------------------------------------------------------------------------------------------
// Cursor and error placement.

TEST(SyntaxCursor, ReadsAdvanceOnlyOnSuccess) {
  // The reads below form one sequence over this text, and each expects the cursor where the last
  // left it; a step added or removed shifts all that follow.
  Fixture f = lex_fixture("a :: b : : c -> (x) 'l");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  // A read that does not match returns null and moves nothing, which is why `a` can still be read
  // on the next line.
  EXPECT_EQ(c.keyword("b"), nullptr);
  ASSERT_NE(c.keyword("a"), nullptr);
  EXPECT_FALSE(c.peek_op(":::"));
  EXPECT_TRUE(c.op("::"));
  EXPECT_EQ(c.any_ident()->text, "b");
  EXPECT_FALSE(c.peek_op("::"));  // `: :` is two Alone colons
  // Spaced colons do not form the operator, but they can still be taken one at a time.
  EXPECT_NE(c.punct(':'), nullptr);
  EXPECT_NE(c.punct(':'), nullptr);
  EXPECT_EQ(c.literal(), nullptr);
  EXPECT_NE(c.any_ident(), nullptr);
  EXPECT_FALSE(c.op("=>"));
  EXPECT_TRUE(c.op("->"));
  // Peeking counts trees, not tokens. From here the group `(x)` is tree 0, the apostrophe tree 1
  // and `l` tree 2, so index 3 lies past the end and gives null.
  EXPECT_EQ(c.peek_tree(1)->text, "'");
  EXPECT_EQ(c.peek_tree(3), nullptr);
  EXPECT_EQ(c.group(tok::Delimiter::Bracket), nullptr);
  syn::Cursor inside;
  // One call does two things: `c` moves past the whole group, and `inside` is set to walk its
  // contents.
  ASSERT_NE(c.group(tok::Delimiter::Parenthesis, &inside), nullptr);
  EXPECT_EQ(inside.any_ident()->text, "x");
  EXPECT_TRUE(inside.eof());
  EXPECT_EQ(f.span(inside.end_span()), "1:19-1:20");
  // Stepping at the end is allowed and gives null.
  EXPECT_EQ(inside.bump(), nullptr);
  EXPECT_EQ(f.span(c.span()), "1:21-1:22");
  // Two steps are needed because the lifetime `'l` is two tokens.
  c.bump();
  c.bump();
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(c.span(), tok::call_site);
}

TEST(SyntaxCursor, ErrorAtTokenGroupAndEnd) {
  Fixture f = lex_fixture("x (a b)");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  // Making an error does not move the cursor, so the same token is still there for the `bump` that
  // follows.
  EXPECT_EQ(f.first_message(c.error("expected identifier")), "expected identifier @ 1:1-1:2 1:1-1:2");
  c.bump();
  // A group is reported at its opening delimiter; its span covers the whole group.
  EXPECT_EQ(f.span(c.span()), "1:3-1:8");
  EXPECT_EQ(f.first_message(c.error("expected identifier")), "expected identifier @ 1:3-1:4 1:3-1:4");
  // `inside()` leaves `c` in front of the group, unlike `group`, so `c` has to be stepped over it
  // separately further down.
  syn::Cursor inside = c.inside();
  inside.bump();
  inside.bump();
  EXPECT_EQ(f.first_message(inside.error("expected `,`")), "unexpected end of input, expected `,` @ 1:7-1:8 1:7-1:8");
  c.bump();
  // At the end the cursor adds the words about the unexpected end itself. The top level has no
  // closing delimiter to point at, so the call site takes its place.
  EXPECT_EQ(f.first_message(c.error("expected type")), "unexpected end of input, expected type @ call_site call_site");
}

TEST(SyntaxCursor, ErrorSpannedCoversFirstToLastTree) {
  Fixture f = lex_fixture("a (b c) d");
  syn::Error e = syn::error_spanned(f.range(), "m");
  ASSERT_EQ(e.messages.size(), 1u);
  EXPECT_EQ(e.messages[0].text, "m");
  EXPECT_EQ(f.span_range(e.messages[0].start, e.messages[0].end), "1:1-1:2 1:9-1:10");
  // The tokens are `a`, `(`, `b`, `c`, `)` and `d`, so indexes 1 up to but not including 5 hold
  // exactly the group. It is the first tree and also the last, which gives the same span twice.
  tok::Range group{f.tokens.begin() + 1, f.tokens.begin() + 5};
  syn::Error g = syn::error_spanned(group, "m");
  EXPECT_EQ(f.span_range(g.messages[0].start, g.messages[0].end), "1:3-1:8 1:3-1:8");
  // An empty range has no tree to take a span from, and both ends fall back to the call site
  // instead of reading the token at `begin`.
  tok::Range empty{f.tokens.begin(), f.tokens.begin()};
  syn::Error none = syn::error_spanned(empty, "m");
  EXPECT_EQ(none.messages[0].start, tok::call_site);
  EXPECT_EQ(none.messages[0].end, tok::call_site);
  syn::Error at = syn::error_at(3, "n");
  EXPECT_EQ(at.messages[0].start, 3u);
  EXPECT_EQ(at.messages[0].end, 3u);
}

// ---------------------------------------------------------------------------------------------
// Expression paths, turbofish and the small expression parser.

struct PathCase {
  // Read from its first token on; it may go on beyond what the parser takes.
  const char* source;
  const char* rest;  // what is left after the path
};

// The reader takes the longest path and leaves the rest to the caller. Generic arguments need `::`
// in an expression, so in `a < b` the `<` is left as a comparison, while `a::<T, U>` is read
// whole. Between the brackets of `<Vec<T> as IntoIterator>` a type is expected, and there plain
// `<` does open arguments.
TEST(SyntaxExprPath, ReadsThePathAndStopsAfterIt) {
  const PathCase cases[] = {
      {"a", ""},
      {"::a::b", ""},
      {"<T as Tr>::f", ""},
      {"<T as Tr<U>>::f::<V>", ""},
      {"<T>::f", ""},
      {"<Vec<T> as IntoIterator>::Item", ""},
      {"Vec::<u8>::new", ""},
      {"a::<T, U>", ""},
      {"iter.collect::<Vec<_>>()", ".collect::<Vec<_>>()"},
      {"self::x", ""},
      {"Self", ""},
      {"super::a", ""},
      {"crate::a", ""},
      {"r#type", ""},
      {"a::b.c", ".c"},
      {"a::<T>()", "()"},
      {"a < b", "< b"},
      {"a!(x)", "!(x)"},
      {"S { x }", "{ x }"},
      {"a, b", ", b"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor = syn::Cursor::over(f.tokens);
    syn::Status status = syn::parse_expr_path(cursor);
    ASSERT_TRUE(status.ok()) << f.first_message(status.error());
    EXPECT_EQ(text(cursor.rest()), rust_text(c.rest));
  }
}

// Once a `::` or an opening `<` has been read, the rest of the path is required: `a::` wants a
// name, and `<T as Tr>` wants the `::` that leads to an item.
TEST(SyntaxExprPath, FailsWhenNoPathCanBeRead) {
  const ErrorCase cases[] = {
      {"struct", "expected identifier @ 1:1-1:7 1:1-1:7"},
      {"1", "expected identifier @ 1:1-1:2 1:1-1:2"},
      {"", "unexpected end of input, expected identifier @ call_site call_site"},
      {"a::", "unexpected end of input, expected identifier @ call_site call_site"},
      {"a::{b}", "expected identifier @ 1:4-1:5 1:4-1:5"},
      {"<T as Tr>", "unexpected end of input, expected `::` @ call_site call_site"},
      {"> b", "expected identifier @ 1:1-1:2 1:1-1:2"},
      {"a::<u8 b>", "expected `,` or `>` @ 1:8-1:9 1:8-1:9"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor = syn::Cursor::over(f.tokens);
    syn::Status status = syn::parse_expr_path(cursor);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(f.first_message(status.error()), c.error);
    // The cursor is back at the first token although `a::<u8 b>` failed several tokens in, so a
    // caller can try another reading from the same place.
    EXPECT_EQ(cursor.position(), f.tokens.begin());
  }
}

TEST(SyntaxExprPath, Turbofish) {
  // The turbofish is optional: when the text does not start with `::` the parser succeeds and
  // reads nothing, as the last three rows show.
  const PathCase ok_cases[] = {
      {"::<u8>", ""}, {"::<Vec<u8>, 3, {N}>()", "()"}, {"", ""}, {"x", "x"}, {"(1)", "(1)"},
  };
  for (const PathCase& c : ok_cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor = syn::Cursor::over(f.tokens);
    syn::Status status = syn::parse_turbofish(cursor);
    ASSERT_TRUE(status.ok()) << f.first_message(status.error());
    EXPECT_EQ(text(cursor.rest()), rust_text(c.rest));
  }
  // After `::` there is no way back: a missing `<` or an unclosed list is an error, not an absent
  // turbofish.
  const ErrorCase errors[] = {
      {"::x", "expected `<` @ 1:3-1:4 1:3-1:4"},
      {"::", "unexpected end of input, expected `<` @ call_site call_site"},
      {"::<u8", "unexpected end of input, expected `,` or `>` @ call_site call_site"},
  };
  for (const ErrorCase& c : errors) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor = syn::Cursor::over(f.tokens);
    syn::Status status = syn::parse_turbofish(cursor);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(f.first_message(status.error()), c.error);
    EXPECT_EQ(cursor.position(), f.tokens.begin());
  }
}

TEST(SyntaxExpr, BlockIsVerbatimAndConsumed) {
  // The probe a caller makes to learn whether this parser handles items inside blocks.
  tok::TokenStream probe;
  // Builds `{ trait Trait {} }` token by token. The inner braces are opened and closed in one
  // step, and `outer` is closed last so that the groups nest.
  std::size_t outer = probe.open(tok::Delimiter::Brace, tok::call_site);
  probe.push_ident("trait", tok::call_site);
  probe.push_ident("Trait", tok::call_site);
  probe.close(probe.open(tok::Delimiter::Brace, tok::call_site));
  probe.close(outer);
  syn::Cursor c = syn::Cursor::over(probe);
  syn::Result<syn::ExprKind> kind = syn::parse_expr(c);
  ASSERT_TRUE(kind.ok());
  // A block must come back as `Verbatim`, the kind that sets it apart from the operands in the
  // next test, which give `Other`. Its contents do not have to be understood for that, but they
  // must be stepped over as a whole.
  EXPECT_EQ(*kind, syn::ExprKind::Verbatim);
  EXPECT_TRUE(c.eof());
}

// The parser reads a single operand with its sign and does not join operands: `a::b + c` leaves `+
// c`, and `1, x` stops at the comma. Callers that need a full expression have to go on from there.
TEST(SyntaxExpr, OneOperandOrAnError) {
  const PathCase cases[] = {
      {"1, x", ", x"}, {"-1", ""}, {"a::b + c", "+ c"}, {"(a, b)", ""}, {"[1]", ""}, {"true", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    syn::Cursor cursor = syn::Cursor::over(f.tokens);
    syn::Result<syn::ExprKind> kind = syn::parse_expr(cursor);
    ASSERT_TRUE(kind.ok()) << f.first_message(kind.error());
    EXPECT_EQ(*kind, syn::ExprKind::Other);
    EXPECT_EQ(text(cursor.rest()), rust_text(c.rest));
  }
  // A comma cannot start an operand, so this is an error at that token and not an empty
  // expression.
  Fixture f = lex_fixture(", x");
  syn::Cursor cursor = syn::Cursor::over(f.tokens);
  syn::Result<syn::ExprKind> kind = syn::parse_expr(cursor);
  ASSERT_FALSE(kind.ok());
  EXPECT_EQ(f.first_message(kind.error()), "expected expression @ 1:1-1:2 1:1-1:2");
}

// Reserved words are refused as identifiers, raw ones accepted. The lookup skips words longer
// than the longest reserved one, so the table's ends and the words of that length matter.
TEST(SyntaxIdent, ReservedWordsAreNoIdentifiers) {
  struct Case {
    const char* source;
    bool passes;
  };
  // `abstract`, `continue` and `override` have eight letters; `continues`, `overrides` and
  // `abstracts` add one and must pass, as must `Selfish`, which merely begins with a reserved
  // word. Case counts, so `STRUCT` passes, and `_` is refused while `__` is a name.
  const Case cases[] = {
      {"Self", false},     {"_", false},        {"abstract", false}, {"continue", false}, {"override", false},
      {"unsized", false},  {"yield", false},    {"struct", false},   {"r#struct", true},  {"r#continue", true},
      {"continues", true}, {"overrides", true}, {"Selfish", true},   {"a", true},         {"zzz", true},
      {"STRUCT", true},    {"A", true},         {"yields", true},    {"__", true},        {"abstracts", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Fixture f = lex_fixture(c.source);
    // The check below looks at the first token alone, so the source must lex to exactly one; a raw
    // name such as `r#struct` is a single token including its prefix.
    ASSERT_EQ(f.tokens.size(), 1u);
    EXPECT_EQ(syn::passes_ident_test(f.tokens.tokens[0]), c.passes);
  }
}

}  // namespace
