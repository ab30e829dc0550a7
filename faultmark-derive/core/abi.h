/* The C ABI between the proc-macro crate's bridge and the core: the one statement of it.
 *
 * The bridge (Rust, src/lib.rs) flattens the compiler's token stream into `fm_token` records,
 * calls `fm_derive_error` and rebuilds compiler tokens from the records of the answer. Every
 * value a field takes and the layout of both records are written here, in plain C (fixed-width
 * fields, explicit values, nothing but <stddef.h> and <stdint.h>), so that neither side has a
 * numbering of its own: the core includes this header and checks at compile time that these
 * values are those of its token layer and that the records have the layout stated below
 * (lib.cpp); the bridge mirrors the header, and a unit test of the derive crate checks the mirror
 * against the same numbers.
 *
 * Streams are flat: a group is an Open record, its contents and a Close record, each linked to
 * the other by their distance. Compiler spans and input literals cannot cross, so the bridge
 * keeps them in tables and records name them by index.
 */
#ifndef FAULTMARK_ABI_H
#define FAULTMARK_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* Neither entry lets anything unwind into its caller. */
#define FM_NOEXCEPT noexcept
extern "C" {
#else
#define FM_NOEXCEPT
#endif

/* `fm_token.kind`. */
enum fm_kind { FM_KIND_IDENT = 0, FM_KIND_PUNCT = 1, FM_KIND_LITERAL = 2, FM_KIND_OPEN = 3, FM_KIND_CLOSE = 4 };

/* `fm_token.flag` of an Ident. */
enum fm_ident_flag { FM_IDENT_PLAIN = 0, FM_IDENT_RAW = 1 };

/* `fm_token.flag` of a Punct. */
enum fm_spacing { FM_SPACING_ALONE = 0, FM_SPACING_JOINT = 1 };

/* `fm_token.flag` of a Literal: where it comes from. An input literal is the compiler's own,
 * which the bridge clones (`link` is its handle); the others are made from their text. */
enum fm_origin { FM_ORIGIN_INPUT = 0, FM_ORIGIN_STRING = 1, FM_ORIGIN_INTEGER = 2 };

/* `fm_token.flag` of an Open and of its Close. */
enum fm_delimiter {
  FM_DELIMITER_PARENTHESIS = 0,
  FM_DELIMITER_BRACE = 1,
  FM_DELIMITER_BRACKET = 2,
  FM_DELIMITER_NONE = 3
};

/* A span is an index into the bridge's table, 0 being the derive's call site. On a generated
 * token one of the two high bits may be set: the token is shown at the indexed span but its name
 * resolves at the call site or at the mixed site (macros: these do not fit a C enum). */
#define FM_SPAN_CALL_SITE UINT32_C(0)
#define FM_SPAN_RESOLVE_AT_CALL_SITE UINT32_C(0x80000000)
#define FM_SPAN_RESOLVE_AT_MIXED_SITE UINT32_C(0x40000000)
#define FM_SPAN_LOCATION_MASK UINT32_C(0x3FFFFFFF)

/* Bits of the `flags` argument. */
#define FM_PROVIDE UINT32_C(1) /* generate `provide` */

/* One token. Offsets on every platform, where a pointer and a size_t are P bytes: kind 0, flag 1,
 * span 4, span_open 8, link 12, text 16, len 16 + P; size 16 + 2P, aligned as a pointer.
 *
 * What the core accepts as input, by kind (anything else is refused, see `fm_derive_error`):
 *   Ident    text: the name without `r#`, 1 byte or more; flag: fm_ident_flag; link and
 *            span_open 0.
 *   Punct    text: the one character, one of = < > ! ~ + - * / % ^ & | @ . , ; : # $ ? ';
 *            flag: fm_spacing; link and span_open 0.
 *   Literal  text: the literal as written, read as a user's literal is (any text, empty too);
 *            flag FM_ORIGIN_INPUT; link: its handle, below the number of literal records of
 *            the input; span_open 0.
 *   Open     no text; flag: fm_delimiter; link: the distance to its Close; span: the whole
 *            group; span_open: the opening delimiter.
 *   Close    no text; flag: its Open's; link: the distance back to its Open; span: the closing
 *            delimiter; span_open 0.
 * Every text is UTF-8, `len` bytes, not NUL-terminated (`text` may be null when `len` is 0),
 * and every input span a plain index (no high bit).
 *
 * What the core answers: the same, except that spans may carry a high bit; a Literal may be of
 * any origin (a String holds the unescaped value, an Integer decimal digits), and an input one
 * names a handle of the input; every text is UTF-8. */
typedef struct fm_token {
  uint8_t kind;       /* fm_kind */
  uint8_t flag;       /* by kind, as above */
  uint32_t span;      /* index into the span table, with the high bits above */
  uint32_t span_open; /* Open: the opening delimiter's span */
  uint32_t link;      /* Open, Close: distance to the other; input Literal: its handle */
  const char* text;
  size_t len;
} fm_token;

/* The answer. `tokens` and every text they point at live until `fm_output_free`. Offsets
 * tokens 0, len P, owner 2P; size 3P, aligned as a pointer. */
typedef struct fm_output {
  const fm_token* tokens;
  size_t len;
  void* owner; /* null when not even an error report could be made (memory exhausted) */
} fm_output;

/* Derives Error for the item in `input` (`len` records; `flags`: FM_PROVIDE or 0) and fills in
 * `out`, which must be freed with `fm_output_free` (nothing happens when `out` is null). The
 * records are checked before they are trusted: malformed input, like any internal failure,
 * answers with one `::core::compile_error!` at the call site, "internal error in derive(Error):
 * ...". Keeps nothing of the input once it returns. */
void fm_derive_error(const fm_token* input, size_t len, uint32_t flags, fm_output* out) FM_NOEXCEPT;

/* Frees an answer and clears `out`; harmless on a cleared or null one. */
void fm_output_free(fm_output* out) FM_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* FAULTMARK_ABI_H */
