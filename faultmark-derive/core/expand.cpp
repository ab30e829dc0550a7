// Placeholder until the driver lands: a valid input expands to nothing.
#include "expand.hpp"

namespace faultmark {

tok::TokenStream derive(const syn::DeriveInput&, const Options&) { return {}; }

void compile_errors(const Error& error, tok::TokenStream& out) {
  for (const syn::Message& m : error.messages) {
    out.push_op("::", m.start);
    out.push_ident("core", m.start);
    out.push_op("::", m.start);
    out.push_ident("compile_error", m.start);
    out.push_punct('!', tok::Spacing::Alone, m.start);
    std::size_t g = out.open(tok::Delimiter::Brace, m.end);
    out.push_string(m.text, m.end);
    out.close(g);
  }
}

}  // namespace faultmark
