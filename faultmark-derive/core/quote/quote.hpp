// The quasi-quoter: generated code written as templates that read like the code they produce.
//
//     static const quote::Template from_impl(R"(
//         impl $impl_generics ::core::convert::From<$from> for $ty $ty_generics $where_clause {
//             fn from(source: $from) -> Self { $ty $body }
//         }
//     )");
//     from_impl.emit(out, tok::call_site, {{"impl_generics", g.impl_generics}, {"from", from}, ...});
//
// A template is tokenized once, when it is first constructed (make templates function-local
// statics), never per derive. Its own tokens all get the span given to `emit`; a hole `$name`
// is replaced by the piece passed under that name, which keeps its own spans. A hole may appear
// more than once. An empty piece prints nothing, so optional parts need no special casing.
// Template text holds identifiers (`r#type` too), lifetimes (`'static`), punctuation (adjacent
// characters are Joint, as the compiler lexes them: a following lifetime or hole leaves a
// character Alone), the three delimiters and holes; nothing else. A bad template, or one of more
// than 256 tokens and holes, throws InternalError where it is constructed: inside the first
// derive call that needs it, which reports it like any other internal error.
// The template's tokens view its source text, which must outlive it: a string literal.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "../base/str.hpp"
#include "../base/vec.hpp"
#include "../tokens/token.hpp"

namespace faultmark::quote {

// Anything that prints as tokens, viewed without copying; empty prints nothing.
class Piece {
 public:
  Piece() = default;
  Piece(const tok::TokenStream& s) : range_(s.range()) {}         // NOLINT: implicit by design
  Piece(tok::Range r) : range_(r) {}                              // NOLINT: implicit by design
  Piece(const tok::Token& t) : range_{&t, tok::next_tree(&t)} {}  // NOLINT: implicit by design
  // A null pointer is an absent piece.
  Piece(const tok::TokenStream* s) : range_(s ? s->range() : tok::Range{}) {}  // NOLINT

  tok::Range range() const { return range_; }

 private:
  tok::Range range_;
};

struct Arg {
  const char* name;
  Piece piece;
};

class Template {
 public:
  // `source` must outlive the template (a string literal).
  explicit Template(const char* source);

  // Appends the template to `out`. Every hole must be given exactly once in `args`, by name, in
  // any order; a missing or unknown name is a programming error (reported as an internal error).
  void emit(tok::TokenStream& out, tok::Span span, std::initializer_list<Arg> args = {}) const;
  tok::TokenStream make(tok::Span span, std::initializer_list<Arg> args = {}) const {
    tok::TokenStream out;
    emit(out, span, args);
    return out;
  }
  // Appends the template shown at `span`, a user's token that errors in it should point at,
  // with the names in it resolved where the generated code stands: every identifier (except a
  // method or field name after `.`) and every `::` get `tok::resolved_at_call_site(span)`, so
  // that `self`, the generated bindings and paths such as `::core::option::Option` mean what
  // they mean at the call site whatever macro or edition the user's token comes from. The
  // other tokens, method names included, carry `span` itself, which is where and how the
  // compiler reports an error in them.
  void place(tok::TokenStream& out, tok::Span span, std::initializer_list<Arg> args = {}) const;

 private:
  struct Item {
    tok::Token token;        // a template token (its span is replaced at emit)
    std::int16_t hole = -1;  // >= 0: index into holes_ instead of a token
    bool name = false;       // shown with the span `place` resolves at the call site
  };
  const char* parse(StrView source);
  void mark_names();
  // `emit` with `names` as the span of the tokens that `place` resolves at the call site.
  void emit_named(tok::TokenStream& out, tok::Span span, tok::Span names, std::initializer_list<Arg> args) const;

  static constexpr std::size_t max_items = 256;
  static constexpr std::size_t max_holes = 64;

  // All in place, and the texts view the source: a template owns no memory, so the statics
  // that hold templates need no destructor run at exit nor any arena of a call.
  Item items_[max_items];
  StrView holes_[max_holes];
  std::uint16_t item_count_ = 0;
  std::uint8_t hole_count_ = 0;
};

#ifdef FAULTMARK_TEST_HOOKS
// Test builds only: a hole name is checked when its template is emitted, so a test must emit
// every template to check them all. These list the source texts of the templates emitted so far
// in this process, in the order of their first emit.
namespace testing {
std::size_t emitted_count();
const char* emitted_source(std::size_t index);
}  // namespace testing
#endif

}  // namespace faultmark::quote
