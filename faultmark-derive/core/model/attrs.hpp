// The recognised attributes of one attribute list: `#[error(...)]`, `#[source]`, `#[from]`,
// `#[backtrace]`; the records `Display`, `Transparent` and `Trait`, and their token forms.
// An attribute is kept as a pointer to its syntax, not as a copy of what it said, because every
// error about it later (a duplicate, a misplaced marker) is placed on its whole extent. The
// helper attributes' names and the messages about each stand in one table (`helper_attribute`),
// so that what the reader recognises and what validation says about it name the same thing.
#pragma once

#include <cstdint>

#include "../base/inline.hpp"
#include "../base/optional.hpp"
#include "../base/str.hpp"
#include "../base/vec.hpp"
#include "../syntax/attr.hpp"
#include "../syntax/cursor.hpp"
#include "../tokens/token.hpp"

namespace faultmark {

// The formatting traits of `core::fmt`, in this order (the order bounds are emitted in).
enum class Trait : std::uint8_t { Debug, Display, Octal, LowerHex, UpperHex, Pointer, Binary, LowerExp, UpperExp };
inline constexpr int trait_count = 9;

const char* trait_name(Trait t);
// `::core::fmt::$name`, call-site span.
void trait_to_tokens(Trait t, tok::TokenStream& out);

// The ordered set of (field index, trait) pairs a message requires: walking it yields the pairs
// by field index, and for one field in `Trait` order. Insertion is O(1) whatever the order.
class ImpliedBounds {
 public:
  // The special members are compiled once, in attrs.cpp, not in every unit that makes a model.
  ImpliedBounds();
  ImpliedBounds(const ImpliedBounds& other);
  ImpliedBounds(ImpliedBounds&& other) noexcept;
  ImpliedBounds& operator=(const ImpliedBounds& other);
  ImpliedBounds& operator=(ImpliedBounds&& other) noexcept;

  void insert(std::size_t field, Trait t);
  bool contains(std::size_t field, Trait t) const;
  bool empty() const;
  // Calls f(field, trait) in order.
  template <class F>
  void for_each(F&& f) const {
    for (std::size_t i = 0; i < masks_.size(); ++i) {
      for (int t = 0; t < trait_count; ++t) {
        if (masks_[i] & (1u << t)) f(i, static_cast<Trait>(t));
      }
    }
  }

 private:
  Vec<std::uint16_t> masks_;  // per field index, one bit per trait
};

// A field named by the argument shorthand (`.var`, `.0`, `.0.1`): the local it became in the
// arguments, which keeps the user's span, and the span of the shorthand's `.`.
struct Shorthand {
  tok::Token local;  // `var` or `_N`
  tok::Span dot = tok::call_site;
  bool named = false;       // `.var`; else `.N`
  std::uint32_t index = 0;  // `.N`: the tuple index
};

// The message: a format string with its arguments (`#[error("...", args)]`), or a function that
// writes it (`#[error(fmt = path::to::function)]`), which is called with each field by reference
// in declaration order and then the formatter.
struct Display {
  const syn::Attribute* original = nullptr;
  tok::Token fmt;  // the format-string literal (rewritten by shorthand expansion)
  Str fmt_value;   // its value, escapes decoded
  // The format string's arguments, starting with the comma after it when not empty; for a
  // function, the fields it is called with, each followed by a comma.
  tok::TokenStream args;
  tok::Range function;        // the function's path as written; empty for a format string
  Vec<Shorthand> shorthands;  // in the order they stand in `args`
  bool requires_fmt_machinery = false;
  bool has_bonus_display = false;  // a placeholder's Display goes through the path helper
  ImpliedBounds implied_bounds;    // empty for a function: it states what it needs itself

  FAULTMARK_INLINE bool is_function() const { return !function.empty(); }
  // Where the function form's call is shown: the function's path.
  tok::Span function_span() const { return function.first_span(); }
  // `::core::write!(__formatter, $fmt $args)`, or `__formatter.write_str($fmt)` when the
  // message needs no formatting machinery, or `$function($args __formatter)`. With shorthands,
  // the call stands in a block that first binds each shorthand's local to the field's binding
  // (`let var = var;`).
  void to_tokens(tok::TokenStream& out) const;
};

struct Transparent {
  const syn::Attribute* original = nullptr;
  tok::Span span = tok::call_site;  // the `transparent` identifier
};

struct Attrs {
  Attrs();  // compiled once, in attrs.cpp, as are the moves
  Attrs(Attrs&& other) noexcept;
  Attrs& operator=(Attrs&& other) noexcept;

  Optional<Display> display;
  const syn::Attribute* source = nullptr;
  const syn::Attribute* backtrace = nullptr;
  const syn::Attribute* from = nullptr;
  Optional<Transparent> transparent;

  // The display's format-string span (its function's path for a function), else the
  // transparent keyword's span, else none.
  Optional<tok::Span> span() const;
};

// The helper attributes the derive declares, by name: the one table of them, which the reader
// recognises them by and validation takes its messages about them from, so that the two cannot
// disagree on a name. `#[error(...)]` holds the message; the others are markers without
// arguments, each recorded in its slot of `Attrs`.
enum class Helper : std::uint8_t { Error, From, Source, Backtrace };
struct HelperAttribute {
  const char* name;
  const syn::Attribute* Attrs::*slot;  // a marker's slot; null for `error`
  // A marker written with arguments (`#[from(...)]`, `#[from = ...]`) belongs to some other
  // tool and is left alone; any other marker with arguments is malformed.
  bool foreign_with_arguments;
  const char* duplicate;  // a second one in a list, or a marker on a second field
  const char* misplaced;  // where it does not belong: a marker on an item, `error` on a field
};
const HelperAttribute& helper_attribute(Helper helper);

// `_N`: the local that generated patterns bind tuple field N to, and that messages refer to it by.
Str tuple_binding(std::uint32_t index);

namespace attr {
// Reads one attribute list into `attrs`, in order; the first error ends the reading.
Status read(Attrs& attrs, const Vec<syn::Attribute>& attributes);
}  // namespace attr

// Reads one `#[error(...)]` attribute into `attrs.display` or `attrs.transparent`.
Status parse_error_attribute(Attrs& attrs, const syn::Attribute& attribute);

// Captures the argument tokens after a format string, rewriting the field shorthand (`.var`,
// `.0`, `.0.1`) into the names the generated `fmt` binds, each at the user's token; records
// each rewrite in `shorthands` when given. Consumes `input` to its end.
Result<tok::TokenStream> parse_token_expr(syn::Cursor& input, bool begin_expr, Vec<Shorthand>* shorthands = nullptr);

}  // namespace faultmark
