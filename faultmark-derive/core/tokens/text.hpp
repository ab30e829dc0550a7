// Token texts: tokens view their characters instead of owning them.
//
// A derive copies tokens all the time (pieces into templates, ranges into streams), so a token
// is a small trivially copyable value and copying a stream is one memmove. The characters live
// in the arena of the call (see base/arena.hpp), which outlives every stream of one derive
// call, or in the source literal of a template, which lives for the process.
#pragma once

#include "../base/arena.hpp"
#include "../base/str_view.hpp"

namespace faultmark::tok {

// A copy of `text` in the current arena of this thread.
inline StrView keep(StrView text) { return text.empty() ? StrView() : current_arena().keep(text); }

// A one-character text of static storage: punctuation needs no store.
StrView char_text(char c);

}  // namespace faultmark::tok
