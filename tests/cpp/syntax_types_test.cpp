// The type grammar: every type form by kind and token range, the structure the model walks
// (path segments, arguments, qualified selves, reference lifetimes), where a top-level `+`
// belongs, closing angle brackets that arrive glued to other punctuation, errors with their
// positions, and the nesting limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.hpp"
#include "syntax/cursor.hpp"
#include "syntax/ty.hpp"

namespace syn = faultmark::syn;
namespace tok = faultmark::tok;

namespace {

// A type parsed from source, with what was left unread.
struct Parsed {
  // The parse runs over this member's tokens, and error_of asks the same fixture to render an
  // error's positions, so the fixture has to travel with the result.
  Fixture fixture;
  // Starts out as an error, so a Parsed that was never filled in reads as a failure and not as
  // some default type.
  syn::Result<syn::Type> ty = syn::Error{};
  // Already rendered to text. It is empty when the type took the whole input; after a failed parse
  // the cursor has not moved, so it holds the whole input.
  std::string rest;
};

// Chooses the entry point. Full lets a top-level `+` extend the type into a list of bounds, while
// WithoutPlus stops in front of it.
enum class Variant { Full, WithoutPlus };

// Lexes into the result's own fixture before making the cursor, so the cursor walks tokens that
// the result holds and not those of a temporary.
Parsed parse(const std::string& source, Variant variant = Variant::Full) {
  Parsed p;
  p.fixture = lex_fixture(source);
  syn::Cursor c = syn::Cursor::over(p.fixture.tokens);
  p.ty = variant == Variant::Full ? syn::parse_type(c) : syn::parse_type_without_plus(c);
  // Must come after the parse, because parsing is what advances the cursor: `dyn A + B` read
  // without plus leaves `+ B` here.
  p.rest = text(c.rest());
  return p;
}

// "message @ line:col-line:col line:col-line:col" of a failed parse.
std::string error_of(const Parsed& p) {
  // A source that parses when it should fail yields the text that was read, so the mismatch shows
  // up in the test output and error() is not called on a success.
  if (p.ty.ok()) return "parsed: " + text(p.ty->tokens);
  return p.fixture.first_message(p.ty.error());
}

// Turns a kind into a string so that the case tables can name it and a failed comparison prints a
// word instead of a number.
const char* kind_name(syn::TypeKind kind) {
  switch (kind) {
    case syn::TypeKind::Path: return "Path";
    case syn::TypeKind::Reference: return "Reference";
    case syn::TypeKind::Ptr: return "Ptr";
    case syn::TypeKind::Slice: return "Slice";
    case syn::TypeKind::Array: return "Array";
    case syn::TypeKind::Tuple: return "Tuple";
    case syn::TypeKind::BareFn: return "BareFn";
    case syn::TypeKind::TraitObject: return "TraitObject";
    case syn::TypeKind::ImplTrait: return "ImplTrait";
    case syn::TypeKind::Paren: return "Paren";
    case syn::TypeKind::Macro: return "Macro";
    case syn::TypeKind::Never: return "Never";
    case syn::TypeKind::Infer: return "Infer";
  }
  // Reached only by a value outside the listed kinds; it matches no table entry, so the comparison
  // fails visibly.
  return "?";
}

struct KindCase {
  const char* source;
  const char* kind;
};

// Each source must be consumed completely. The token text is compared as well as the kind, since a
// parser could pick the right kind and still leave the last tokens out of the type's range.
TEST(SyntaxTypes, EachFormIsReadWholeWithItsKind) {
  const KindCase cases[] = {
      {"u8", "Path"},
      {"a::B<C>", "Path"},
      {"::std::vec::Vec<u8>", "Path"},
      {"crate::a::B", "Path"},
      {"Self::Item", "Path"},
      {"super::A", "Path"},
      {"r#type", "Path"},
      {"Vec::<u8>", "Path"},
      {"<T as Tr>::A", "Path"},
      {"<T>::A", "Path"},
      {"<<T as A>::B as C<D>>::E", "Path"},
      {"Fn(A, B) -> C", "Path"},
      {"FnOnce()", "Path"},
      {"Vec<Vec<T>>", "Path"},
      {"Vec<Vec<Vec<T>>>", "Path"},
      {"Option<fn() -> u8>", "Path"},
      {"Vec<<T as Tr>::A>", "Path"},
      {"Box<dyn Error + Send + Sync + 'static>", "Path"},
      {"HashMap<K, V,>", "Path"},
      {"Foo<'a, T, 3, -1, {N + 1}, N, Item = T, M = 3, Item: Clone + 'a, true>", "Path"},
      {"&T", "Reference"},
      {"&'a mut T", "Reference"},
      {"&'static str", "Reference"},
      {"&&T", "Reference"},
      {"&dyn Fn() -> u8", "Reference"},
      {"*const T", "Ptr"},
      {"*mut *const T", "Ptr"},
      {"[T]", "Slice"},
      {"[T; N]", "Array"},
      {"[u8; 4 * size_of::<u32>()]", "Array"},
      {"()", "Tuple"},
      {"(A,)", "Tuple"},
      {"(A, B)", "Tuple"},
      {"(A, B,)", "Tuple"},
      {"(T)", "Paren"},
      {"(dyn A + Send)", "Paren"},
      {"fn()", "BareFn"},
      {"for<'a> unsafe extern \"C\" fn(x: u8, ...) -> T", "BareFn"},
      {"extern fn(&u8)", "BareFn"},
      {"unsafe fn(_: u8, #[attr] y: u16,) -> !", "BareFn"},
      {"fn(u8) -> fn() -> u8", "BareFn"},
      {"dyn A", "TraitObject"},
      {"dyn A + B + 'a", "TraitObject"},
      {"dyn for<'a> Fn(&'a u8) -> u8 + Send", "TraitObject"},
      {"dyn ?Sized + (Send) + ~const Clone", "TraitObject"},
      {"A + Send", "TraitObject"},
      {"'a + A", "TraitObject"},
      {"(A) + Send", "TraitObject"},
      {"for<'a> Fn(&'a u8)", "TraitObject"},
      {"impl A + B", "ImplTrait"},
      {"impl Iterator<Item = u8> + use<'a, T>", "ImplTrait"},
      {"impl async Fn() -> u8", "ImplTrait"},
      {"!", "Never"},
      {"_", "Infer"},
      {"m!(x)", "Macro"},
      {"a::m![x y]", "Macro"},
      {"m! {}", "Macro"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source);
    // ASSERT leaves the whole test, not just this iteration, so the lines below never look into a
    // failed result. The cases after a failing one are then not run.
    ASSERT_TRUE(p.ty.ok()) << error_of(p);
    EXPECT_STREQ(kind_name(p.ty->kind), c.kind);
    // Both sides are in rendered form, where tokens are spaced apart, as in `Vec < u8 >`; the raw
    // source string would not match.
    EXPECT_EQ(text(p.ty->tokens), rust_text(c.source));
    EXPECT_EQ(p.rest, "");
  }
}

// The stream is built by hand because an invisible group has no spelling in source text. It wraps
// `Vec<u8>` whole, and the parser has to find the path inside and still step over the closing end
// of the group.
TEST(SyntaxTypes, InvisibleGroupIsLookedThrough) {
  tok::TokenStream s;
  // open returns a handle that close needs later; the type's tokens go in between.
  std::size_t open = s.open(tok::Delimiter::None, 1);
  s.push_ident("Vec", 2);
  s.push_punct('<', tok::Spacing::Alone, 3);
  s.push_ident("u8", 4);
  s.push_punct('>', tok::Spacing::Alone, 5);
  s.close(open, 6);
  syn::Cursor c = syn::Cursor::over(s);
  syn::Result<syn::Type> ty = syn::parse_type(c);
  ASSERT_TRUE(ty.ok());
  EXPECT_EQ(ty->kind, syn::TypeKind::Path);
  EXPECT_TRUE(c.eof());
  ASSERT_EQ(ty->path.segments.size(), 1u);
  EXPECT_TRUE(ty->path.segments[0].ident->is_ident("Vec"));
  // The type's tokens are the group whole.
  EXPECT_EQ(ty->tokens.size(), s.size());
  // The group's two ends count as tokens but leave no trace in the text, which is why the size is
  // checked separately.
  EXPECT_EQ(text(ty->tokens), "Vec < u8 >");
}

// One source and entry point, with the expected split: `read` is what the type covers, `kind` is
// its form, and `rest` is what stays on the cursor.
struct PlusCase {
  const char* source;
  Variant variant;
  const char* read;
  const char* kind;
  const char* rest;
};

// The same source can change its kind with the entry point. `Fn() -> A + B` is a TraitObject
// covering everything under Full, but under WithoutPlus it is the Path `Fn() -> A` with `+ B` left
// over.
TEST(SyntaxTypes, TopLevelPlusBelongsToTheTypeOnlyWhereAllowed) {
  const PlusCase cases[] = {
      {"dyn A + B", Variant::Full, "dyn A + B", "TraitObject", ""},
      {"dyn A + B", Variant::WithoutPlus, "dyn A", "TraitObject", "+ B"},
      {"impl A + B", Variant::WithoutPlus, "impl A", "ImplTrait", "+ B"},
      {"A + B", Variant::Full, "A + B", "TraitObject", ""},
      {"A + B", Variant::WithoutPlus, "A", "Path", "+ B"},
      {"Fn() -> A + B", Variant::Full, "Fn() -> A + B", "TraitObject", ""},
      {"Fn() -> A + B", Variant::WithoutPlus, "Fn() -> A", "Path", "+ B"},
      // Behind `&` and after a function pointer's arrow, `+` never belongs to the type.
      {"&dyn A + B", Variant::Full, "&dyn A", "Reference", "+ B"},
      {"fn() -> A + B", Variant::Full, "fn() -> A", "BareFn", "+ B"},
      {"u8 as u16", Variant::WithoutPlus, "u8", "Path", "as u16"},
  };
  for (const PlusCase& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source, c.variant);
    ASSERT_TRUE(p.ty.ok()) << error_of(p);
    EXPECT_EQ(text(p.ty->tokens), rust_text(c.read));
    EXPECT_STREQ(kind_name(p.ty->kind), c.kind);
    // Checking the remainder shows that the `+` was left for the caller and not consumed and
    // dropped.
    EXPECT_EQ(p.rest, rust_text(c.rest));
  }
}

// Walks `::a::B<C, 'x>::D` segment by segment. The leading `::` is a flag on the path and adds no
// segment, so there are three segments and only the middle one has arguments.
TEST(SyntaxTypes, PathSegmentsAndArguments) {
  Parsed p = parse("::a::B<C, 'x>::D");
  ASSERT_TRUE(p.ty.ok()) << error_of(p);
  const syn::Path& path = p.ty->path;
  EXPECT_TRUE(path.leading_colon);
  EXPECT_FALSE(p.ty->has_qself);
  ASSERT_EQ(path.segments.size(), 3u);
  EXPECT_EQ(path.segments[0].ident->text, "a");
  EXPECT_EQ(path.segments[0].arguments.kind, syn::ArgsKind::None);
  EXPECT_EQ(path.segments[1].ident->text, "B");
  const syn::PathArguments& args = path.segments[1].arguments;
  EXPECT_EQ(args.kind, syn::ArgsKind::AngleBracketed);
  EXPECT_EQ(text(args.tokens), rust_text("<C, 'x>"));
  ASSERT_EQ(args.args.size(), 2u);
  EXPECT_EQ(args.args[0].kind, syn::ArgKind::Type);
  EXPECT_EQ(text(args.args[0].ty[0].tokens), "C");
  EXPECT_EQ(args.args[1].kind, syn::ArgKind::Lifetime);
  // A lifetime's ident holds the name without the apostrophe.
  EXPECT_EQ(args.args[1].ident->text, "x");
  EXPECT_EQ(path.segments[2].ident->text, "D");
  // get_ident gives an identifier only when the path is nothing but that one name; here there are
  // three segments, so it is null.
  EXPECT_EQ(path.get_ident(), nullptr);
  EXPECT_EQ(text(path.tokens), rust_text("::a::B<C, 'x>::D"));

  Parsed single = parse("T");
  ASSERT_TRUE(single.ty.ok());
  ASSERT_NE(single.ty->path.get_ident(), nullptr);
  EXPECT_EQ(single.ty->path.get_ident()->text, "T");
  // One segment is not enough: a leading `::` here, or generic arguments on the next line, also
  // make get_ident return null.
  EXPECT_EQ(parse("::T").ty->path.get_ident(), nullptr);
  EXPECT_EQ(parse("T<u8>").ty->path.get_ident(), nullptr);
}

// The `::` before `<` belongs to the segment's arguments and does not start a new segment, so
// there is one segment and its argument tokens begin with the colons.
TEST(SyntaxTypes, TurbofishInATypeKeepsItsColonsInTheArguments) {
  Parsed p = parse("Vec::<u8>");
  ASSERT_TRUE(p.ty.ok()) << error_of(p);
  ASSERT_EQ(p.ty->path.segments.size(), 1u);
  EXPECT_EQ(text(p.ty->path.segments[0].arguments.tokens), rust_text("::<u8>"));
}

// Puts the argument kinds in one list and checks each by position. Braces matter for the kind: `K
// = {N}` is an AssocConst, whereas `Item = T` is an AssocType.
TEST(SyntaxTypes, EveryKindOfGenericArgument) {
  Parsed p =
      parse("Foo<'a, T, 3, -1, {N + 1}, N, Item = T, M = 3, Item: Clone + 'a, true, Item<'a> = &'a u8, K = {N}>");
  ASSERT_TRUE(p.ty.ok()) << error_of(p);
  const faultmark::Vec<syn::GenericArgument>& args = p.ty->path.segments[0].arguments.args;
  struct Expect {
    syn::ArgKind kind;
    const char* text;
    // Null means that the argument must carry no ident; otherwise this is the lifetime's name or
    // the name before `=` or `:`.
    const char* ident;
  };
  const Expect expected[] = {
      {syn::ArgKind::Lifetime, "'a", "a"},
      {syn::ArgKind::Type, "T", nullptr},
      {syn::ArgKind::Const, "3", nullptr},
      {syn::ArgKind::Const, "-1", nullptr},
      {syn::ArgKind::Const, "{N + 1}", nullptr},
      {syn::ArgKind::Type, "N", nullptr},  // a bare identifier reads as a type
      {syn::ArgKind::AssocType, "Item = T", "Item"},
      {syn::ArgKind::AssocConst, "M = 3", "M"},
      {syn::ArgKind::Constraint, "Item: Clone + 'a", "Item"},
      {syn::ArgKind::Const, "true", nullptr},
      {syn::ArgKind::AssocType, "Item<'a> = &'a u8", "Item"},
      {syn::ArgKind::AssocConst, "K = {N}", "K"},
  };
  // Has to stop the test on a mismatch, because the loop uses one index for both lists and would
  // run past the end of `expected`.
  ASSERT_EQ(args.size(), std::size(expected));
  for (std::size_t i = 0; i < args.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(args[i].kind, expected[i].kind);
    EXPECT_EQ(text(args[i].tokens), rust_text(expected[i].text));
    if (expected[i].ident == nullptr) {
      EXPECT_EQ(args[i].ident, nullptr);
    } else {
      ASSERT_NE(args[i].ident, nullptr);
      EXPECT_EQ(args[i].ident->text, expected[i].ident);
    }
  }
  EXPECT_EQ(text(args[1].ty[0].tokens), "T");
  // Argument 6 is `Item = T`: its own tokens cover the name and the `=`, while its inner type is
  // only `T`.
  EXPECT_EQ(text(args[6].ty[0].tokens), "T");
  EXPECT_EQ(args[10].ty[0].kind, syn::TypeKind::Reference);
  // `ty` is filled only where there is a type to hold. Argument 2 is the constant `3` and argument
  // 8 is the constraint `Item: Clone + 'a`, so both leave it empty and must not be indexed.
  EXPECT_TRUE(args[2].ty.empty());
  EXPECT_TRUE(args[8].ty.empty());
}

// For `Fn(A, B) -> C` the inputs and the output are not split into separate arguments; the list
// stays empty and the token range runs from the parenthesis through the return type.
TEST(SyntaxTypes, ParenthesizedArgumentsAreKeptAsTokens) {
  Parsed p = parse("Box<dyn Fn(A, B) -> C>");
  ASSERT_TRUE(p.ty.ok()) << error_of(p);
  // Goes through Box's first generic argument to its inner type. This is a reference into `p`,
  // which must stay alive while it is used.
  const syn::Type& dyn = p.ty->path.segments[0].arguments.args[0].ty[0];
  EXPECT_EQ(dyn.kind, syn::TypeKind::TraitObject);

  Parsed f = parse("Fn(A, B) -> C");
  ASSERT_TRUE(f.ty.ok()) << error_of(f);
  const syn::PathArguments& args = f.ty->path.segments[0].arguments;
  EXPECT_EQ(args.kind, syn::ArgsKind::Parenthesized);
  EXPECT_EQ(text(args.tokens), rust_text("(A, B) -> C"));
  EXPECT_TRUE(args.args.empty());
}

// The self type goes into `elems`, while the trait's segments and those after `>` are joined in
// one path. For `<T as a::Tr<U>>::A<V>` the path is a, Tr, A.
TEST(SyntaxTypes, QualifiedSelf) {
  Parsed p = parse("<T as a::Tr<U>>::A<V>");
  ASSERT_TRUE(p.ty.ok()) << error_of(p);
  EXPECT_EQ(p.ty->kind, syn::TypeKind::Path);
  EXPECT_TRUE(p.ty->has_qself);
  ASSERT_EQ(p.ty->elems.size(), 1u);
  EXPECT_EQ(text(p.ty->elems[0].tokens), "T");
  const faultmark::Vec<syn::PathSegment>& segments = p.ty->path.segments;
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].ident->text, "a");
  EXPECT_EQ(segments[1].ident->text, "Tr");
  EXPECT_EQ(segments[2].ident->text, "A");
  // The number of segments that came from the trait, which is also the index of the first one
  // after `>`: a and Tr make 2, and segment 2 is A.
  EXPECT_EQ(p.ty->qself_position, 2u);
  EXPECT_EQ(text(segments[2].arguments.tokens), rust_text("<V>"));

  Parsed bare = parse("<T>::A");
  ASSERT_TRUE(bare.ty.ok()) << error_of(bare);
  EXPECT_TRUE(bare.ty->has_qself);
  // Without `as` there is no trait, so no segments come before the split and the path holds only
  // A.
  EXPECT_EQ(bare.ty->qself_position, 0u);
  ASSERT_EQ(bare.ty->path.segments.size(), 1u);
  EXPECT_EQ(bare.ty->path.segments[0].ident->text, "A");
}

TEST(SyntaxTypes, InnerTypesOfEachForm) {
  Parsed r = parse("&'a mut Vec<T>");
  ASSERT_TRUE(r.ty.ok());
  ASSERT_NE(r.ty->lifetime, nullptr);
  EXPECT_EQ(r.ty->lifetime->text, "a");
  EXPECT_EQ(text(r.ty->elems[0].tokens), rust_text("Vec<T>"));

  Parsed plain = parse("&T");
  EXPECT_EQ(plain.ty->lifetime, nullptr);

  // Two adjacent ampersands make two nested references. The outer one has no lifetime, and `'b`
  // belongs to the inner one, whose tokens start at the second `&`.
  Parsed twice = parse("&&'b T");
  ASSERT_TRUE(twice.ty.ok());
  EXPECT_EQ(twice.ty->lifetime, nullptr);
  const syn::Type& inner = twice.ty->elems[0];
  EXPECT_EQ(inner.kind, syn::TypeKind::Reference);
  ASSERT_NE(inner.lifetime, nullptr);
  EXPECT_EQ(inner.lifetime->text, "b");
  EXPECT_EQ(text(inner.tokens), rust_text("&'b T"));

  Parsed tuple = parse("(A, &B, [C; 2])");
  ASSERT_TRUE(tuple.ty.ok());
  ASSERT_EQ(tuple.ty->elems.size(), 3u);
  EXPECT_EQ(text(tuple.ty->elems[1].tokens), rust_text("&B"));
  EXPECT_EQ(tuple.ty->elems[2].kind, syn::TypeKind::Array);
  EXPECT_EQ(text(tuple.ty->elems[2].elems[0].tokens), "C");

  Parsed ptr = parse("*const [u8]");
  EXPECT_EQ(ptr.ty->elems[0].kind, syn::TypeKind::Slice);
  Parsed paren = parse("(u8)");
  EXPECT_EQ(text(paren.ty->elems[0].tokens), "u8");
}

// `error` is in the form error_of gives: the message, then the first and the last position of the
// error.
struct ErrorCase {
  const char* source;
  const char* error;
};

// End columns are exclusive, so `u16` in `Vec<u8 u16>` is 1:8-1:11. An error can span several
// tokens: `dyn 'a` runs from `dyn` at 1:1 to the `a` at 1:6, after the apostrophe. Input that ends
// at top level is reported at call_site, but input that ends inside brackets, as in `[u8; ]`, is
// reported at the closing bracket.
TEST(SyntaxTypes, ErrorsSitOnTheOffendingToken) {
  const ErrorCase cases[] = {
      {"", "unexpected end of input, expected type @ call_site call_site"},
      {"struct", "expected type @ 1:1-1:7 1:1-1:7"},
      {"1", "expected type @ 1:1-1:2 1:1-1:2"},
      {"{u8}", "expected type @ 1:1-1:2 1:1-1:2"},
      {"Vec<u8", "unexpected end of input, expected `,` or `>` @ call_site call_site"},
      {"Vec<", "unexpected end of input, expected type @ call_site call_site"},
      {"Vec<u8 u16>", "expected `,` or `>` @ 1:8-1:11 1:8-1:11"},
      {"*u8", "expected `mut` or `const` keyword in raw pointer type @ 1:2-1:4 1:2-1:4"},
      {"[u8; ]", "unexpected end of input, expected array length @ 1:6-1:7 1:6-1:7"},
      {"[u8 u16]", "expected `;` @ 1:5-1:8 1:5-1:8"},
      {"(u8 u16)", "expected `,` @ 1:5-1:8 1:5-1:8"},
      {"dyn 'a", "at least one trait is required for an object type @ 1:1-1:4 1:6-1:7"},
      {"impl 'a + 'b", "at least one trait must be specified @ 1:1-1:5 1:12-1:13"},
      {"dyn", "unexpected end of input, expected trait bound @ call_site call_site"},
      {"<T as Tr>", "unexpected end of input, expected `::` @ call_site call_site"},
      {"<T as Tr>::", "unexpected end of input, expected identifier @ call_site call_site"},
      {"<T Tr>::A", "expected `>` @ 1:4-1:6 1:4-1:6"},
      {"fn[u8]", "expected parentheses @ 1:3-1:4 1:3-1:4"},
      {"unsafe u8", "expected `fn` @ 1:8-1:10 1:8-1:10"},
      {"fn(..., u8)", "expected `)`: the variadic parameter comes last @ 1:9-1:11 1:9-1:11"},
      {"a::struct", "expected identifier @ 1:4-1:10 1:4-1:10"},
      {"for<T> fn()", "expected lifetime @ 1:5-1:6 1:5-1:6"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(error_of(parse(c.source)), c.error);
  }
}

// The error is found at `u16`, after several tokens were read, yet the position is still the
// start. A caller can therefore try another rule from the same place.
TEST(SyntaxTypes, FailedParseLeavesTheCursorWhereItWas) {
  Fixture f = lex_fixture("Vec<u8 u16>");
  syn::Cursor c = syn::Cursor::over(f.tokens);
  EXPECT_FALSE(syn::parse_type(c).ok());
  EXPECT_EQ(c.position(), f.tokens.begin());
}

std::string repeat(const std::string& piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(SyntaxTypes, NestingUpToTheLimitIsRead) {
  // The innermost `u8` takes a level itself, so max_depth - 1 wrappers around it make exactly
  // max_depth nested types. With a limit of 4 that would be three `&` and the `u8`.
  const std::size_t inner = syn::max_depth - 1;
  EXPECT_TRUE(parse(repeat("&", inner) + "u8").ty.ok());
  EXPECT_TRUE(parse(repeat("Vec<", inner) + "u8" + repeat(">", inner)).ty.ok());
}

TEST(SyntaxTypes, NestingPastTheLimitIsAnErrorAtTheDeepestToken) {
  // The type at depth max_depth starts at column max_depth + 1.
  const std::string col = std::to_string(syn::max_depth + 1);
  // The offending token is one character wide and end columns are exclusive, so its range ends one
  // column further on. With a limit of 4 this gives 1:5-1:6.
  const std::string at = "1:" + col + "-1:" + std::to_string(syn::max_depth + 2);
  EXPECT_EQ(error_of(parse(repeat("&", syn::max_depth + 1) + "u8")), "type nesting is too deep @ " + at + " " + at);
  EXPECT_EQ(error_of(parse(repeat("[", syn::max_depth + 1) + "u8" + repeat("]", syn::max_depth + 1))),
            "type nesting is too deep @ " + at + " " + at);
}

// Each source repeats a different way for a type to contain another. Without a depth check on
// every such route, input like this could exhaust the call stack; each one must end in the
// ordinary error instead.
TEST(SyntaxTypes, VeryDeepNestingOfEveryRecursiveFormFailsCleanly) {
  const std::size_t n = 20000;
  const std::string sources[] = {
      repeat("&", n) + "u8",
      repeat("Vec<", n) + "u8" + repeat(">", n),
      repeat("(", n) + "u8" + repeat(")", n),
      repeat("[", n) + "u8" + repeat("]", n),
      repeat("<", n) + "T" + repeat(">::A", n),
      repeat("fn(", n) + repeat(")", n),
      repeat("fn() -> ", n) + "u8",
      repeat("Box<dyn Fn(", n) + repeat(")>", n),
      repeat("Foo<Item: Bar<", n) + "u8" + repeat(">>", n),
      repeat("*const ", n) + "u8",
  };
  for (const std::string& source : sources) {
    // Only a prefix is traced because the sources are huge: the `Foo<Item: Bar<` one has 16
    // characters per level, or 320,002 in all.
    SCOPED_TRACE(source.substr(0, 16));
    Parsed p = parse(source);
    ASSERT_FALSE(p.ty.ok());
    // Only the message is compared, since the column where the limit is hit depends on how wide
    // each repeated piece is.
    EXPECT_EQ(p.ty.error().messages[0].text, "type nesting is too deep");
  }
}

TEST(SyntaxTypes, DeepInvisibleGroupsCostNoDepth) {
  tok::TokenStream s;
  std::vector<std::size_t> opens;
  for (int i = 0; i < 5000; ++i) opens.push_back(s.open(tok::Delimiter::None, tok::call_site));
  s.push_ident("u8", tok::call_site);
  // Groups are closed from the innermost outwards, so the handles are taken from the back.
  while (!opens.empty()) {
    s.close(opens.back());
    opens.pop_back();
  }
  syn::Cursor c = syn::Cursor::over(s);
  syn::Result<syn::Type> ty = syn::parse_type(c);
  ASSERT_TRUE(ty.ok()) << ty.error().messages[0].text;
  EXPECT_EQ(ty->kind, syn::TypeKind::Path);
  // The type covers the groups as well as the name: 5,000 opening ends, `u8` and 5,000 closing
  // ends, 10,001 tokens.
  EXPECT_EQ(ty->tokens.size(), s.size());
  EXPECT_TRUE(c.eof());
}

}  // namespace

namespace {

// `Foo<$arg>` as a macro forwards it: the argument in one invisible group.
tok::TokenStream with_forwarded_argument(void (*fill)(tok::TokenStream&)) {
  tok::TokenStream s;
  s.push_ident("Foo", 1);
  s.push_punct('<', tok::Spacing::Alone, 2);
  std::size_t group = s.open(tok::Delimiter::None, 3);
  fill(s);
  s.close(group);
  s.push_punct('>', tok::Spacing::Alone, 4);
  return s;
}

// The kind of the argument is decided by what is inside the group, not by the group itself: a name
// gives a Type, an integer gives a Const.
TEST(SyntaxTypes, ForwardedFragmentsAsGenericArguments) {
  // `$t:ty` is a type argument; `$n:expr` (here `3`) is a const argument.
  tok::TokenStream ty = with_forwarded_argument([](tok::TokenStream& s) { s.push_ident("u8", 5); });
  syn::Cursor c = syn::Cursor::over(ty);
  syn::Result<syn::Type> t = syn::parse_type(c);
  ASSERT_TRUE(t.ok());
  const syn::GenericArgument& arg = t->path.segments[0].arguments.args[0];
  EXPECT_EQ(arg.kind, syn::ArgKind::Type);
  EXPECT_EQ(arg.ty[0].kind, syn::TypeKind::Path);
  // The group's two ends are kept in the argument's tokens, so a single `u8` counts as three.
  EXPECT_EQ(arg.tokens.size(), 3u);

  tok::TokenStream expr = with_forwarded_argument([](tok::TokenStream& s) { s.push_integer(3, 5); });
  syn::Cursor d = syn::Cursor::over(expr);
  syn::Result<syn::Type> u = syn::parse_type(d);
  ASSERT_TRUE(u.ok()) << u.error().messages[0].text;
  EXPECT_TRUE(d.eof());
  const syn::GenericArgument& constant = u->path.segments[0].arguments.args[0];
  EXPECT_EQ(constant.kind, syn::ArgKind::Const);
  // As with a constant written directly, there is no inner type; the value can be reached only
  // through the argument's tokens.
  EXPECT_TRUE(constant.ty.empty());
  EXPECT_EQ(constant.tokens.size(), 3u);
}

}  // namespace
