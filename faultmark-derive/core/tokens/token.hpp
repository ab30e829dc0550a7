// Token layer: token trees stored flat.
//
// A stream is one vector of tokens in which a group is an `Open` token, its contents, and a
// `Close` token. Each `Open` records the distance to its `Close` and each `Close` the distance back,
// so skipping a whole group is one addition and a contiguous run of whole trees can be copied
// without fixing anything up. Nothing here is recursive: nesting depth costs no stack, and a
// stream of any depth goes with the call's arena, with nothing to destroy (base/arena.hpp).
//
// A token views its text (see text.hpp), so tokens copy as plain values. Its two small fields,
// `flag` and `link`, mean a different thing for each kind, so they are read and written through
// the accessors named for what they hold there (`spacing()`, `close_offset()`, `literal_handle()`,
// ...), which check the kind in the builds for tests. They stay plain members, and the token a
// plain aggregate, because its layout is the record the bridge exchanges (abi.h; lib.cpp asserts
// it): converting a record copies the fields as they are.
//
// Spans are defined in the base layer (base/span.hpp), below errors and tokens alike.
#pragma once

#include <cstdint>

#include "../base/inline.hpp"
#include "../base/span.hpp"
#include "../base/str.hpp"
#include "../base/str_view.hpp"
#include "../base/vec.hpp"
#include "text.hpp"

namespace faultmark::tok {

enum class Kind : std::uint8_t { Ident, Punct, Literal, Open, Close };
enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };
// The delimiter that `(` `)`, `[` `]` or `{` `}` opens or closes (Brace for any other character).
constexpr Delimiter delimiter_of(char c) {
  return c == '(' || c == ')' ? Delimiter::Parenthesis : c == '[' || c == ']' ? Delimiter::Bracket : Delimiter::Brace;
}
// The characters that open and close `d`; none for an invisible group.
constexpr char open_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? '(' : d == Delimiter::Bracket ? '[' : d == Delimiter::Brace ? '{' : '\0';
}
constexpr char close_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? ')' : d == Delimiter::Bracket ? ']' : d == Delimiter::Brace ? '}' : '\0';
}
enum class Spacing : std::uint8_t { Alone, Joint };

// Where a literal comes from. An input literal is rebuilt by the bridge from the original
// (`literal_handle()` is the bridge's handle for it); a new one is made from its kind and value.
enum class LitOrigin : std::uint8_t { Input, String, Integer };

struct Token {
  Kind kind = Kind::Punct;
  // Punct: Spacing. Open/Close: Delimiter. Ident: 1 when raw (`r#name`). Literal: LitOrigin.
  // Read and written through the accessors below.
  std::uint8_t flag = 0;
  // Ident/Punct/Literal: its span. Open: the whole group, opening to closing delimiter.
  // Close: the closing delimiter.
  Span span = call_site;
  // Open: the opening delimiter.
  Span span_open = call_site;
  // Open: distance to the matching Close. Close: distance back to the matching Open.
  // Literal of origin Input: the bridge's handle for the original literal. Read and written
  // through the accessors below.
  std::uint32_t link = 0;
  // Ident: the name without `r#`. Punct: the one character. Literal: the source text (Input),
  // the unescaped value (String), the decimal digits (Integer). Open/Close: empty. The
  // characters live in the call's arena (or a template's source literal) that outlives the token.
  StrView text;

  FAULTMARK_INLINE bool is_ident() const { return kind == Kind::Ident; }
  // A non-raw identifier with exactly this text (keywords are identifiers too). The tests that
  // compare out of line (token.cpp) are compiled once, not in every unit that parses.
  bool is_ident(StrView name) const;
  FAULTMARK_INLINE bool is_raw() const { return kind == Kind::Ident && flag != 0; }
  FAULTMARK_INLINE bool is_punct() const { return kind == Kind::Punct; }
  bool is_punct(char c) const;
  FAULTMARK_INLINE bool is_literal() const { return kind == Kind::Literal; }
  FAULTMARK_INLINE bool is_open() const { return kind == Kind::Open; }
  bool is_open(Delimiter d) const;
  FAULTMARK_INLINE bool is_close() const { return kind == Kind::Close; }

  // What `flag` holds, by kind. Punct:
  FAULTMARK_INLINE Spacing spacing() const { return static_cast<Spacing>(flag); }
  FAULTMARK_INLINE bool joint() const { return kind == Kind::Punct && spacing() == Spacing::Joint; }
  void set_spacing(Spacing s);
  // Ident (`is_raw()` reads it):
  void set_raw(bool raw) {
    FAULTMARK_ASSERT(kind == Kind::Ident, "Token: rawness of a token that is no identifier");
    flag = raw ? 1 : 0;
  }
  // Open and Close:
  FAULTMARK_INLINE Delimiter delimiter() const { return static_cast<Delimiter>(flag); }
  void set_delimiter(Delimiter d) {
    FAULTMARK_ASSERT(kind == Kind::Open || kind == Kind::Close, "Token: delimiter of a token that is no group's");
    flag = static_cast<std::uint8_t>(d);
  }
  // Literal:
  FAULTMARK_INLINE LitOrigin origin() const { return static_cast<LitOrigin>(flag); }
  void set_origin(LitOrigin o) {
    FAULTMARK_ASSERT(kind == Kind::Literal, "Token: origin of a token that is no literal");
    flag = static_cast<std::uint8_t>(o);
  }

  // What `link` holds, by kind. Open: the distance to its Close (0 while the group is open).
  FAULTMARK_INLINE std::uint32_t close_offset() const {
    FAULTMARK_ASSERT(kind == Kind::Open, "Token: close_offset of a token that opens no group");
    return link;
  }
  // Close: the distance back to its Open.
  FAULTMARK_INLINE std::uint32_t open_offset() const {
    FAULTMARK_ASSERT(kind == Kind::Close, "Token: open_offset of a token that closes no group");
    return link;
  }
  // Both delimiters of a group hold the same distance.
  void set_group_offset(std::uint32_t distance) {
    FAULTMARK_ASSERT(kind == Kind::Open || kind == Kind::Close, "Token: group link of a token that is no group's");
    link = distance;
  }
  // Literal of origin Input: the bridge's handle for the original literal.
  FAULTMARK_INLINE std::uint32_t literal_handle() const {
    FAULTMARK_ASSERT(kind == Kind::Literal && origin() == LitOrigin::Input,
                     "Token: literal_handle of a token that is no input literal");
    return link;
  }
  void set_literal_handle(std::uint32_t handle) {
    FAULTMARK_ASSERT(kind == Kind::Literal && origin() == LitOrigin::Input,
                     "Token: literal_handle of a token that is no input literal");
    link = handle;
  }

  // For an Open token, the span of its closing delimiter.
  Span span_close() const { return (this + close_offset())->span; }
  // Where an error about this token is reported: a group at its opening delimiter, not across
  // its whole extent.
  Span report_span() const { return kind == Kind::Open ? span_open : span; }
};

// The token after the tree that starts at `t` (a group counts as one tree).
const Token* next_tree(const Token* t);

// A contiguous run of whole token trees inside some stream that outlives the range.
struct Range {
  const Token* begin = nullptr;
  const Token* end = nullptr;

  FAULTMARK_INLINE bool empty() const { return begin == end; }
  FAULTMARK_INLINE std::size_t size() const { return static_cast<std::size_t>(end - begin); }
  // Span of the first tree (a group's whole span), or the call site when empty.
  Span first_span() const;
  // Span of the last tree, or the call site when empty.
  Span last_span() const;
};

class TokenStream {
 public:
  Vec<Token> tokens;

  TokenStream();
  TokenStream(const TokenStream& other);
  TokenStream(TokenStream&& other) noexcept;
  TokenStream& operator=(const TokenStream& other);
  TokenStream& operator=(TokenStream&& other) noexcept;

  FAULTMARK_INLINE bool empty() const { return tokens.empty(); }
  FAULTMARK_INLINE std::size_t size() const { return tokens.size(); }
  FAULTMARK_INLINE const Token* begin() const { return tokens.data(); }
  FAULTMARK_INLINE const Token* end() const { return tokens.data() + tokens.size(); }
  Range range() const;

  void push_ident(StrView name, Span span, bool raw = false);
  // A local the generated code binds or names for the user's field `name`: shown at `span`,
  // resolved at the call site, so that a binding and every use of it agree whatever macro or
  // crate their spans come from. Raw when `name` is a keyword only from edition 2018 on
  // (`async`, `await`, `dyn`, `try`) or 2024 on (`gen`): such a name is an identifier of a user's
  // older edition, and the call site reads it in the derive's own.
  void push_binding(StrView name, Span span, bool raw = false);
  // The same name written as the user's own token at `span`, shown and resolved there: the
  // compiler reads (and lints) it as code the user wrote. Raw as `push_binding` makes it.
  void push_user_local(StrView name, Span span, bool raw = false);
  void push_punct(char c, Spacing spacing, Span span);
  // A `,` at the call site: the separator of the lists the generators and the generics print.
  void push_comma();
  // A multi-character operator such as `::` or `=>`: every character but the last is Joint.
  void push_op(StrView op, Span span);
  // `'name` as a Joint `'` followed by the identifier.
  void push_lifetime(StrView name, Span span);
  // A new string literal with this (unescaped) value.
  void push_string(StrView value, Span span);
  // A new unsuffixed integer literal.
  void push_integer(std::uint64_t value, Span span);
  // Starts a group; returns the index to hand to `close`.
  std::size_t open(Delimiter delimiter, Span span, Span span_open);
  std::size_t open(Delimiter delimiter, Span span);
  void close(std::size_t open_index, Span span_close);
  // Closes with the group's own span as the closing delimiter's.
  void close(std::size_t open_index);

  void push(const Token& token) { tokens.push_back(token); }
  // Copies whole trees; their internal links stay valid.
  void append(Range range);
  // Whether `range` views this stream's own tokens (which growing the stream would move).
  bool holds(Range range) const;
  // Makes room for `extra` more tokens, at least doubling the room when it grows, so that a
  // stream built piece by piece costs linear time. The ranges of `views` that view this stream
  // are re-pointed at the moved tokens.
  void reserve_more(std::size_t extra, Range* views = nullptr, std::size_t view_count = 0);
  void append(const TokenStream& other);
};

// Deterministic source text of the tokens: one space between tokens except after a Joint
// punctuation character; invisible groups print their contents only. Equal token sequences
// give equal texts whatever their spans; this is the text used to compare types and bounds.
Str to_text(Range range);
inline Str to_text(const TokenStream& s) { return to_text(s.range()); }

// A literal's source form: the input text, a quoted and escaped string, or the digits.
Str literal_text(const Token& literal);

// The punctuation characters that can form Rust operators.
bool is_punct_char(char c);

// The words that are keywords in some editions only (`async`, `await`, `dyn`, `try`, `gen`): a
// name a user declared in an edition where it is none stays valid, and generated code that
// repeats it writes it raw, which every edition reads as the same name.
bool is_edition_keyword(StrView name);

// Appends `value` in decimal: the digits of integer literals, positions and generated names.
void append_decimal(Str& out, std::uint64_t value);

}  // namespace faultmark::tok
