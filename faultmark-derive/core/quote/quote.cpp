// The quasi-quoter: templates tokenized once, emitted by one loop.
//
// The template text is read by a tokenizer of its own rather than the lexer, because the lexer
// is not part of the derive (the compiler lexes user code for us). Template text is ours and
// small, so anything outside its little grammar is our bug, an InternalError when the template
// is constructed. Hole names are resolved to slots at construction; `emit` only matches the few
// given names to slots once, then copies tokens. Groups are rebuilt through TokenStream::open and
// close, so links come out right whatever the pieces' sizes; the open groups of one emit sit in a
// fixed array because template nesting is bounded at construction.
#include "quote.hpp"

#include <cstring>
#ifdef FAULTMARK_TEST_HOOKS
#include <cstdint>
#include <mutex>
#endif

#include "../base/ascii.hpp"
#include "../base/error.hpp"

namespace faultmark::quote {

namespace {

constexpr std::size_t max_depth = 64;

[[noreturn]] void fail(const char* what) { throw InternalError{what}; }

tok::Token make_token(tok::Kind kind, std::uint8_t flag, StrView text) {
  tok::Token t;
  t.kind = kind;
  t.flag = flag;
  t.text = text;
  return t;
}

#ifdef FAULTMARK_TEST_HOOKS
// Test builds: every template by address, with its source text and whether it has been emitted,
// in an open-addressed table, so that marking an emit costs one probe. The templates are the
// statics of a few dozen functions; a table that filled up would leave the rest unlisted, which
// the test that reads it reports as templates never emitted.
class Registry {
 public:
  void add(const Template* t, const char* source) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (Entry* entry = find(t)) *entry = Entry{t, source, false};
  }
  void mark_emitted(const Template* t) {
    const std::lock_guard<std::mutex> guard(lock_);
    Entry* entry = find(t);
    if (entry == nullptr || entry->key != t || entry->emitted) return;
    entry->emitted = true;
    order_[count_++] = entry->source;
  }
  std::size_t count() const { return count_; }
  const char* source(std::size_t i) const { return i < count_ ? order_[i] : nullptr; }

 private:
  struct Entry {
    const Template* key = nullptr;
    const char* source = nullptr;
    bool emitted = false;
  };
  static constexpr std::size_t slots = 1024;

  // The entry of `t`, or the free one where it would go; null when the table is full.
  Entry* find(const Template* t) {
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(t) / alignof(Template)) % slots;
    for (std::size_t probes = 0; probes != slots; ++probes, slot = (slot + 1) % slots) {
      if (entries_[slot].key == t || entries_[slot].key == nullptr) return &entries_[slot];
    }
    return nullptr;
  }

  std::mutex lock_;
  Entry entries_[slots];
  const char* order_[slots] = {};
  std::size_t count_ = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}
#endif

}  // namespace

#ifdef FAULTMARK_TEST_HOOKS
namespace testing {
std::size_t emitted_count() { return registry().count(); }
const char* emitted_source(std::size_t index) { return registry().source(index); }
}  // namespace testing
#endif

Template::Template(const char* source) {
  if (const char* problem = parse(source ? source : "")) fail(problem);
#ifdef FAULTMARK_TEST_HOOKS
  registry().add(this, source);
#endif
}

// Reads the template text into items; the first problem, or nullptr.
const char* Template::parse(StrView src) {
  tok::Delimiter open[max_depth];  // construction only; emit keeps no such list
  std::size_t depth = 0;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return i + k < src.size() ? src[i + k] : '\0'; };
  const auto word = [&](std::size_t from) {
    std::size_t j = from;
    while (j < src.size() && ascii::is_ident_continue(src[j])) ++j;
    return j;
  };
  // Past the last item, items are dropped; the loop then stops with the error.
  const auto add = [&](const Item& item) {
    if (item_count_ < max_items) items_[item_count_] = item;
    ++item_count_;
  };
  const auto push = [&](const tok::Token& t) { add(Item{t, -1}); };
  while (i < src.size()) {
    if (item_count_ > max_items) return "template is too long";
    const char c = src[i];
    if (ascii::is_space(c)) {
      ++i;
    } else if (c == '$' && ascii::is_ident_start(at(1))) {
      const std::size_t end = word(i + 1);
      const StrView name = src.substr(i + 1, end - i - 1);
      std::size_t slot = 0;
      while (slot < hole_count_ && holes_[slot] != name) ++slot;
      if (slot == hole_count_) {
        if (hole_count_ == max_holes) return "template has too many holes";
        holes_[hole_count_++] = name;
      }
      add(Item{tok::Token{}, static_cast<std::int16_t>(slot)});
      i = end;
    } else if (c == 'r' && at(1) == '#' && ascii::is_ident_start(at(2))) {
      const std::size_t end = word(i + 2);
      push(make_token(tok::Kind::Ident, 1, src.substr(i + 2, end - i - 2)));
      i = end;
    } else if (ascii::is_ident_start(c)) {
      const std::size_t end = word(i);
      push(make_token(tok::Kind::Ident, 0, src.substr(i, end - i)));
      i = end;
    } else if (c == '\'') {
      if (!ascii::is_ident_start(at(1))) return "template has a quote that starts no lifetime";
      const std::size_t end = word(i + 1);
      push(make_token(tok::Kind::Punct, static_cast<std::uint8_t>(tok::Spacing::Joint), "'"));
      push(make_token(tok::Kind::Ident, 0, src.substr(i + 1, end - i - 1)));
      i = end;
    } else if (c == '(' || c == '[' || c == '{') {
      if (depth == max_depth) return "template nests too deeply";
      open[depth++] = tok::delimiter_of(c);
      push(make_token(tok::Kind::Open, static_cast<std::uint8_t>(open[depth - 1]), {}));
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0 || open[depth - 1] != tok::delimiter_of(c)) return "template delimiters do not match";
      --depth;
      push(make_token(tok::Kind::Close, static_cast<std::uint8_t>(open[depth]), {}));
      ++i;
    } else if (tok::is_punct_char(c)) {
      // Joint as the compiler lexes source: the next character is adjacent punctuation. A
      // lifetime's quote or a hole is not punctuation.
      const char next = at(1);
      const bool hole_next = next == '$' && ascii::is_ident_start(at(2));
      const bool joint = tok::is_punct_char(next) && next != '\'' && !hole_next;
      push(make_token(tok::Kind::Punct, static_cast<std::uint8_t>(joint ? tok::Spacing::Joint : tok::Spacing::Alone),
                      src.substr(i, 1)));
      ++i;
    } else {
      return "template has a character outside its grammar";
    }
  }
  if (item_count_ > max_items) return "template is too long";
  if (depth != 0) return "template has an unclosed delimiter";
  mark_names();
  return nullptr;
}

// The tokens that `place` resolves at the call site: identifiers that do not follow a `.` (those
// are method and field names) and the colons of a `::`. A hole breaks the sequence: its piece is
// not looked into.
void Template::mark_names() {
  bool after_dot = false;
  bool after_colon = false;  // after a Joint `:`, the first half of a `::`
  for (Item* item = items_; item != items_ + item_count_; ++item) {
    const tok::Token& t = item->token;
    if (item->hole >= 0) {
      after_dot = after_colon = false;
      continue;
    }
    item->name = (t.is_ident() && !after_dot) || (t.is_punct(':') && (t.joint() || after_colon));
    after_dot = t.is_punct('.');
    after_colon = t.is_punct(':') && t.joint();
  }
}

void Template::emit(tok::TokenStream& out, tok::Span span, std::initializer_list<Arg> args) const {
  emit_named(out, span, span, args);
}

void Template::place(tok::TokenStream& out, tok::Span span, std::initializer_list<Arg> args) const {
  emit_named(out, span, tok::resolved_at_call_site(span), args);
}

// `names` is the span of the tokens marked as names (see mark_names); `span` that of every other
// template token.
void Template::emit_named(tok::TokenStream& out, tok::Span span, tok::Span names,
                          std::initializer_list<Arg> args) const {
  // Match names to slots once: every slot needs exactly one piece, every piece a slot. Names are
  // short and mostly differ in their first character, which is compared first.
  tok::Range pieces[max_holes];
  bool given[max_holes] = {};
  const Arg* const args_end = args.end();
  for (const Arg* arg = args.begin(); arg != args_end; ++arg) {
    const char* name = arg->name;
    std::size_t slot = 0;
    while (slot < hole_count_) {
      const char* hole = holes_[slot].data();
      const std::size_t size = holes_[slot].size();
      if (name != nullptr && name[0] == hole[0] && std::strncmp(name, hole, size) == 0 && name[size] == '\0') {
        break;
      }
      ++slot;
    }
    if (slot == hole_count_) fail("piece given for no template hole");
    if (given[slot]) fail("template hole given two pieces");
    given[slot] = true;
    pieces[slot] = arg->piece.range();
  }
  if (args.size() != hole_count_) fail("template hole given no piece");
#ifdef FAULTMARK_TEST_HOOKS
  registry().mark_emitted(this);
#endif
  std::size_t piece_tokens = 0;
  const Item* const items_end = items_ + item_count_;
  for (const Item* item = items_; item != items_end; ++item) {
    if (item->hole >= 0) piece_tokens += pieces[item->hole].size();
  }
  // Reserving up front means no reallocation while emitting. A piece may view `out` itself
  // (re-emitting something already written), so the pieces are re-pointed when it grows.
  out.reserve_more(item_count_ + piece_tokens, pieces, hole_count_);

  std::size_t open[max_depth];
  std::size_t depth = 0;
  for (const Item* item = items_; item != items_end; ++item) {
    const tok::Token& t = item->token;
    if (item->hole >= 0) {
      out.append(pieces[item->hole]);
    } else if (t.kind == tok::Kind::Open) {
      open[depth++] = out.open(t.delimiter(), span, span);
    } else if (t.kind == tok::Kind::Close) {
      out.close(open[--depth], span);
    } else {
      out.tokens.emplace_back(t).span = item->name ? names : span;
    }
  }
}

}  // namespace faultmark::quote
