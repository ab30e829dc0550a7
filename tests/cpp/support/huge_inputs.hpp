// Derive inputs of extreme depth and size, written as Rust source text on demand.
//
// A checked-in file of 200,000 brackets says less than the line that makes it, so the
// robustness tests and the scaling tool build their inputs here, each family with one size
// parameter. Every family but the nesting ones is a valid derive input that expands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace huge {

inline std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

inline std::string numbered(std::string_view prefix, std::size_t i) {
  std::string out(prefix);
  out += std::to_string(i);
  return out;
}

// `open` n times, `inner`, `close` n times.
inline std::string nest(std::string_view open, std::string_view inner, std::string_view close, std::size_t n) {
  return repeat(open, n) + std::string(inner) + repeat(close, n);
}

// A message argument nested n groups deep: `#[error("{}", ((( x ))))]`.
inline std::string message_argument_nesting(std::size_t n) {
  return "#[error(\"{}\", " + nest("(", "x", ")", n) + ")]\nstruct S { x: u8 }\n";
}

// An attribute of another tool nested n groups deep, whose tokens the derive never reads.
inline std::string foreign_attribute_nesting(std::size_t n) {
  return "#[error(\"deep\")]\nstruct S {\n    #[other" + nest("(", "", ")", n) + "]\n    x: u8,\n}\n";
}

// A field type nested n levels deep in the given form: `open` n times, `u8`, `close` n times.
inline std::string field_type_nesting(std::string_view open, std::string_view close, std::size_t n) {
  return "#[error(\"x\")]\nstruct S {\n    f: " + nest(open, "u8", close, n) + ",\n}\n";
}

// An enum of n variants of three shapes: unit, tuple with a source, named with a message field.
inline std::string enum_variants(std::size_t n) {
  std::string out = "#[error(\"enum\")]\nenum E {\n";
  for (std::size_t i = 0; i < n; ++i) {
    switch (i % 3) {
      case 0: out += "    " + numbered("A", i) + ",\n"; break;
      case 1: out += "    #[error(\"io {0}\")]\n    " + numbered("B", i) + "(#[source] std::io::Error),\n"; break;
      default: out += "    #[error(\"code {code:?}\")]\n    " + numbered("C", i) + " { code: u32 },\n"; break;
    }
  }
  return out + "}\n";
}

// A struct of n fields; the message names the first and the last, the last is the source.
inline std::string struct_fields(std::size_t n) {
  std::string out = "#[error(\"{f0} {" + numbered("f", n - 1) + "}\")]\nstruct S {\n";
  for (std::size_t i = 0; i + 1 < n; ++i) out += "    " + numbered("f", i) + ": u32,\n";
  return out + "    #[source]\n    " + numbered("f", n - 1) + ": std::io::Error,\n}\n";
}

// A message of n placeholders over ten fields, with every kind of format spec.
inline std::string message_placeholders(std::size_t n) {
  static const char* const specs[] = {"", ":?", ":x", ":>8", ":#?", ":e", "", ":o", ":b", ":X"};
  std::string fmt;
  for (std::size_t i = 0; i < n; ++i) fmt += "{" + numbered("f", i % 10) + specs[(i / 10) % 10] + "}";
  std::string out = "#[error(\"" + fmt + "\")]\nstruct S {\n";
  for (std::size_t i = 0; i < 10; ++i) out += "    " + numbered("f", i) + ": u64,\n";
  return out + "}\n";
}

// n type parameters, each the type of one field that the message displays.
inline std::string generic_parameters(std::size_t n) {
  std::string params;
  std::string fmt;
  std::string fields;
  for (std::size_t i = 0; i < n; ++i) {
    params += (i ? ", " : "") + numbered("T", i);
    fmt += "{" + numbered("f", i) + "}";
    fields += "    " + numbered("f", i) + ": " + numbered("T", i) + ",\n";
  }
  return "#[error(\"" + fmt + "\")]\nstruct S<'a, " + params + ", const N: usize> where T0: 'a {\n" + fields + "}\n";
}

// One message attribute of about n tokens: a sum of field shorthands and literals.
inline std::string attribute_tokens(std::size_t n) {
  return "#[error(\"{}\", .x " + repeat("+ .x * 2 ", n / 5) + ")]\nstruct S { x: u64 }\n";
}

}  // namespace huge
