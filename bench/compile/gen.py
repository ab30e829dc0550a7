#!/usr/bin/env python3
"""Writes the compile-time workload: one crate with N error types, in three variants.

- `faultmark`: the types derive `faultmark::Error` (path dependency on the runtime crate).
- `hand`: the same types with the impls that faultmark generates for them written out. This is
  the floor no derive can beat: the compiler sees exactly the code of the first variant minus
  the macro call. The runtime's support items are copied into the crate as a local module
  `faultmark`, so that the generated `faultmark::__private::...` paths resolve without
  building the proc-macro crate.
- `derive_more`: the same types with derive_more 0.99's Display, Error and From, attributes
  chosen to give the same messages, sources and conversions.

The impls of `hand` are produced here from a small model of the types. `--hand-from-tool` takes
them from `faultmark-expand` instead, and `check` compares the two token by token, so that the
floor stays exactly what the derive writes.

`write --serde` adds three types deriving serde's `Serialize` and `Deserialize` to every variant
(serde from Debian's packaged crates), for the cold build of a crate that already builds syn.

The mix follows the anchor workload (2,000 types: 800 enums of 3-5 variants, 800 structs, 400
generic wrappers): every fifth type is a generic wrapper, the rest alternate between enums and
structs. Standard library only.
"""

import argparse
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field
from typing import List, Optional, Tuple, Union

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
RUNTIME = os.path.join(REPO, "faultmark")
VARIANTS = ("faultmark", "hand", "derive_more", "noop", "text")
# The two floors of a derive without dependencies, beside the three variants proper: `noop` is
# the hand-written crate with a derive that returns nothing on every type (what any derive call
# costs at least), `text` a derive that returns the hand-written impls as precomputed text,
# parsed by the compiler (what emitting exactly these impls costs at least).
FLOOR_DERIVES = {"noop": "fm_floor::Nothing", "text": "fm_floor::Text"}

# ---------------------------------------------------------------------------------------------
# Model


@dataclass
class Field:
    member: Union[str, int]  # a name, or a tuple index
    ty: str
    generic: bool = False  # the type mentions a type parameter of the item
    source: bool = False  # #[source]
    from_: bool = False  # #[from]


@dataclass
class Display:
    fmt: str
    args: List[str] = field(default_factory=list)  # each `.name`, `.0` or a plain expression


@dataclass
class Variant:
    ident: str
    fields: List[Field]
    display: Optional[Display] = None
    transparent: bool = False


@dataclass
class Item:
    kind: str  # "struct" or "enum"
    ident: str
    params: List[str]  # type parameters, no bounds
    fields: List[Field] = field(default_factory=list)  # struct
    display: Optional[Display] = None  # struct
    transparent: bool = False  # struct
    variants: List[Variant] = field(default_factory=list)  # enum


def tuple_fields(*specs):
    return [Field(i, ty, **kw) for i, (ty, kw) in enumerate(specs)]


def f(ty, **kw):
    return (ty, kw)


def enum_item(k, i):
    if k == 0:
        return Item("enum", f"ReadError{i}", [], variants=[
            Variant("Open", [Field("path", "String"), Field("source", "std::io::Error", source=True)],
                    Display("cannot open {path}")),
            Variant("Syntax", [Field("line", "u32"), Field("found", "char")],
                    Display("line {line}: unexpected {found:?}")),
            Variant("Empty", [], Display("file is empty")),
            Variant("Io", tuple_fields(f("std::io::Error", from_=True)), transparent=True),
        ])
    if k == 1:
        return Item("enum", f"ParseError{i}", [], variants=[
            Variant("Int", tuple_fields(f("String"), f("std::num::ParseIntError", source=True)),
                    Display("invalid integer {0:?}")),
            Variant("Range", [Field("value", "i64"), Field("min", "i64"), Field("max", "i64")],
                    Display("value {value} out of range {min}..{max}")),
            Variant("Fmt", tuple_fields(f("std::fmt::Error", from_=True)), Display("formatting failed")),
        ])
    if k == 2:
        return Item("enum", f"RequestError{i}", [], variants=[
            Variant("Timeout", tuple_fields(f("u64")), Display("timed out after {0} ms")),
            Variant("Status", [Field("code", "u16"), Field("reason", "String")],
                    Display("status {}: {}", [".code", ".reason"])),
            Variant("Number", tuple_fields(f("std::num::ParseIntError", from_=True)),
                    Display("bad number in response")),
            Variant("Float", tuple_fields(f("std::num::ParseFloatError", from_=True)),
                    Display("bad float in response")),
            Variant("Closed", [], Display("connection closed")),
        ])
    return Item("enum", f"StoreError{i}", [], variants=[
        Variant("NotFound", [Field("table", "String"), Field("key", "String")],
                Display("key {key:?} not found in {table}")),
        Variant("Io", [Field("path", "String"), Field("source", "std::io::Error")],
                Display("i/o error on {}", [".path"])),
        Variant("Retries", tuple_fields(f("usize"), f("std::io::Error", source=True)),
                Display("{0} retries exhausted")),
    ])


def struct_item(k, i):
    if k == 0:
        return Item("struct", f"ReadFailure{i}", [],
                    fields=[Field("path", "String"), Field("reason", "String")],
                    display=Display("cannot read {path}: {reason}"))
    if k == 1:
        return Item("struct", f"HeaderError{i}", [],
                    fields=[Field("name", "String"), Field("source", "std::num::ParseIntError")],
                    display=Display("invalid header {name:?}"))
    if k == 2:
        return Item("struct", f"IoFailure{i}", [],
                    fields=[Field("source", "std::io::Error", from_=True)],
                    display=Display("i/o failure"))
    return Item("struct", f"LimitError{i}", [],
                fields=[Field("limit", "usize"), Field("used", "usize")],
                display=Display("limit {limit} exceeded: {} used", [".used"]))


def generic_item(k, i):
    if k == 0:
        return Item("struct", f"Opaque{i}", ["E"],
                    fields=tuple_fields(f("E", generic=True, from_=True)), transparent=True)
    if k == 1:
        return Item("struct", f"Context{i}", ["E"],
                    fields=[Field("context", "String"), Field("source", "E", generic=True)],
                    display=Display("{context}"))
    return Item("struct", f"OpError{i}", ["T"],
                fields=[Field("op", "T", generic=True), Field("source", "std::io::Error", source=True)],
                display=Display("operation {op:?} failed"))


def workload(n):
    items = []
    enums = structs = generics = 0
    for i in range(n):
        if i % 5 == 4:
            items.append(generic_item(generics % 3, i))
            generics += 1
        elif i % 5 in (0, 2):
            items.append(enum_item(enums % 4, i))
            enums += 1
        else:
            items.append(struct_item(structs % 4, i))
            structs += 1
    return items


# ---------------------------------------------------------------------------------------------
# Field roles, shorthand and the pieces of generated code


def rust_str(value):
    out = ['"']
    for ch in value:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def source_field(fields):
    for fl in fields:
        if fl.from_ or fl.source:
            return fl
    for fl in fields:
        if fl.member == "source":
            return fl
    return None


def from_field(fields):
    for fl in fields:
        if fl.from_:
            return fl
    return None


def binding(member):
    return f"_{member}" if isinstance(member, int) else member


def rewrite_args(args):
    """The argument shorthand: `.name` becomes `name`, `.0` becomes `_0`."""
    out = []
    for a in args:
        if a.startswith(".") and a[1:].isdigit():
            out.append("_" + a[1:])
        elif a.startswith("."):
            out.append(a[1:])
        else:
            out.append(a)
    return out


TRAITS = ["Debug", "Display", "Octal", "LowerHex", "UpperHex", "Pointer", "Binary", "LowerExp",
          "UpperExp"]
SPEC_TRAIT = {"?": "Debug", "o": "Octal", "x": "LowerHex", "X": "UpperHex", "p": "Pointer",
              "b": "Binary", "e": "LowerExp", "E": "UpperExp"}


def expand_shorthand(display, fields):
    """The format-string shorthand as the derive applies it. Returns the token form of the
    message and its implied bounds (sorted). A field shown with `{}` goes through the runtime's
    `display` only when its type names `Path` or `PathBuf`; else its Display is its value and
    shares the argument of its other uses."""
    args = rewrite_args(display.args)
    named = set()
    for a in args:
        m = re.match(r"^(r#)?([A-Za-z_][A-Za-z0-9_]*)\s*=(?!=)", a)
        if m:
            named.add(a[: m.end(2)])
    index = {fl.member: pos for pos, fl in enumerate(fields)}
    requires = bool(args) or "}" in display.fmt
    read, out, new_args = display.fmt, "", list(args)
    bounds = set()
    stopped = False
    while True:
        i = read.find("{")
        if i < 0:
            break
        requires = True
        out += read[: i + 1]
        read = read[i + 1:]
        if read.startswith("{"):
            out += "{"
            read = read[1:]
            continue
        if not read:
            stopped = True
            break
        c = read[0]
        if c.isdigit() and c.isascii():
            m = re.match(r"[0-9]+", read)
            digits = m.group(0)
            read = read[len(digits):]
            if int(digits) > 0xFFFFFFFF:
                stopped = True
                break
            if int(digits) not in index:
                out += digits
                continue
            member = int(digits)
        elif c == "_" or (c.isascii() and c.isalpha()):
            m = re.match(r"(r#)?[A-Za-z0-9_]*", read)
            member = m.group(0)
            read = read[len(member):]
        else:
            continue
        is_field = member in index
        if is_field:
            j = read.find("}")
            if j < 0:
                stopped = True
                break
            last = read[j - 1] if j > 0 else ""
            bounds.add((index[member], SPEC_TRAIT.get(last, "Display")))
        local = binding(member)
        formatvar = "r_" + local[2:] if local.startswith("r#") else local
        out += formatvar
        if formatvar in named:
            continue
        named.add(formatvar)
        arg = f"{formatvar} = {local}"
        if read.startswith("}") and is_field and names_path(fields[index[member]].ty):
            arg = f"{formatvar} = faultmark::__private::display({local}).faultmark_display()"
        new_args.append(arg)
    if stopped:
        fmt, new_args, bounds = display.fmt, args, set()
    else:
        fmt = out + read
    if requires:
        rest = "".join(", " + a for a in new_args)
        expr = f"::core::write!(__formatter, {rust_str(fmt)}{rest})"
    else:
        expr = f"__formatter.write_str({rust_str(fmt)})"
    ordered = sorted(bounds, key=lambda b: (b[0], TRAITS.index(b[1])))
    return expr, ordered


def names_path(ty):
    return re.search(r"\b(Path|PathBuf)\b", ty) is not None


class Bounds:
    def __init__(self):
        self.order, self.bounds = [], {}

    def insert(self, ty, bound):
        if ty not in self.bounds:
            self.order.append(ty)
            self.bounds[ty] = []
        if bound not in self.bounds[ty]:
            self.bounds[ty].append(bound)

    def where_clause(self):
        if not self.order:
            return ""
        preds = ", ".join(f"{ty}: {' + '.join(self.bounds[ty])}" for ty in self.order)
        return f" where {preds}"


def generics(item):
    return f"<{', '.join(item.params)}>" if item.params else ""


def fields_pat(fields):
    if not fields:
        return "{}"
    if isinstance(fields[0].member, str):
        return "{" + ", ".join(fl.member for fl in fields) + "}"
    return "(" + ", ".join(f"_{fl.member}" for fl in fields) + ")"


# No type of the workload names `deprecated`, so no impl allows it.
HEAD = "#[automatically_derived]\n"
SOURCE_SIG = "fn source(&self) -> ::core::option::Option<&(dyn faultmark::__private::Error + 'static)>"
FMT_SIG = "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result"


def source_object(reference):
    return f"faultmark::__private::source({reference}).faultmark_source()"


def from_impl(item, fl, path):
    g = generics(item)
    return (f"{HEAD}impl{g} ::core::convert::From<{fl.ty}> for {item.ident}{g} {{\n"
            f"    fn from(source: {fl.ty}) -> Self {{\n"
            f"        {path} {{ {fl.member}: source, }}\n"
            f"    }}\n}}\n")


def expand_struct(item):
    g = generics(item)
    error_bounds = Bounds()
    body = ""
    src = source_field(item.fields)
    if item.transparent:
        only = item.fields[0]
        if only.generic:
            error_bounds.insert(only.ty, "faultmark::__private::Error")
        body = f"faultmark::__private::Error::source({source_object('&self.' + str(only.member))})"
    elif src is not None:
        if src.generic:
            error_bounds.insert(src.ty, "faultmark::__private::Error + 'static")
        body = f"::core::option::Option::Some({source_object('&self.' + str(src.member))})"
    out = []
    display_impl = ""
    if item.transparent or item.display is not None:
        if item.transparent:
            implied = [(0, "Display")]
            dbody = f"::core::fmt::Display::fmt(&self.{item.fields[0].member}, __formatter)"
        else:
            expr, implied = expand_shorthand(item.display, item.fields)
            dbody = f"let Self {fields_pat(item.fields)} = self;\n        {expr}"
        display_bounds = Bounds()
        for idx, trait in implied:
            fl = item.fields[idx]
            if fl.generic:
                display_bounds.insert(fl.ty, f"::core::fmt::{trait}")
        display_impl = (f"{HEAD}impl{g} ::core::fmt::Display for {item.ident}{g}"
                        f"{display_bounds.where_clause()} {{\n"
                        f"    {FMT_SIG} {{\n        {dbody}\n    }}\n}}\n")
    fr = from_field(item.fields)
    if item.params:
        error_bounds.insert("Self", "::core::fmt::Debug")
        error_bounds.insert("Self", "::core::fmt::Display")
    method = ""
    if body:
        method = f"    {SOURCE_SIG} {{\n        {body}\n    }}\n"
    out.append(f"{HEAD}impl{g} faultmark::__private::Error for {item.ident}{g}{error_bounds.where_clause()} {{\n"
               f"{method}}}\n")
    out.append(display_impl)
    if fr is not None:
        out.append(from_impl(item, fr, item.ident))
    return "".join(out)


def expand_enum(item):
    g = generics(item)
    ty = item.ident
    error_bounds = Bounds()
    has_source = any(v.transparent or source_field(v.fields) for v in item.variants)
    method = ""
    if has_source:
        arms = []
        for v in item.variants:
            src = source_field(v.fields)
            if v.transparent:
                only = v.fields[0]
                if only.generic:
                    error_bounds.insert(only.ty, "faultmark::__private::Error")
                arms.append(f"{ty}::{v.ident} {{{only.member}: transparent}} => "
                            f"faultmark::__private::Error::source({source_object('transparent')}),")
            elif src is not None:
                if src.generic:
                    error_bounds.insert(src.ty, "faultmark::__private::Error + 'static")
                arms.append(f"{ty}::{v.ident} {{{src.member}: source, ..}} => "
                            f"::core::option::Option::Some({source_object('source')}),")
            else:
                arms.append(f"{ty}::{v.ident} {{..}} => ::core::option::Option::None,")
        method = (f"    {SOURCE_SIG} {{\n        match self {{\n"
                  + "".join(f"            {a}\n" for a in arms) + "        }\n    }\n")
    has_display = (any(v.display is not None for v in item.variants)
                   or all(v.transparent for v in item.variants))
    display_impl = ""
    if has_display:
        display_bounds = Bounds()
        arms = []
        for v in item.variants:
            if v.display is not None:
                expr, implied = expand_shorthand(v.display, v.fields)
            else:
                only = binding(v.fields[0].member)
                implied = [(0, "Display")]
                expr = f"::core::fmt::Display::fmt({only}, __formatter)"
            for idx, trait in implied:
                fl = v.fields[idx]
                if fl.generic:
                    display_bounds.insert(fl.ty, f"::core::fmt::{trait}")
            arms.append(f"{ty}::{v.ident} {fields_pat(v.fields)} => {expr},")
        deref = "" if item.variants else "*"
        display_impl = (f"{HEAD}impl{g} ::core::fmt::Display for {ty}{g}"
                        f"{display_bounds.where_clause()} {{\n    {FMT_SIG} {{\n"
                        f"        match {deref}self {{\n"
                        + "".join(f"            {a}\n" for a in arms) + "        }\n    }\n}\n")
    froms = []
    for v in item.variants:
        fr = from_field(v.fields)
        if fr is not None:
            froms.append(from_impl(item, fr, f"{ty}::{v.ident}"))
    if item.params:
        error_bounds.insert("Self", "::core::fmt::Debug")
        error_bounds.insert("Self", "::core::fmt::Display")
    head = f"{HEAD}impl{g} faultmark::__private::Error for {ty}{g}{error_bounds.where_clause()} {{\n{method}}}\n"
    return head + display_impl + "".join(froms)


def expand(item):
    return expand_struct(item) if item.kind == "struct" else expand_enum(item)


# ---------------------------------------------------------------------------------------------
# Type definitions, per variant


def fields_decl(fields, attrs_of):
    if not fields:
        return ""
    parts = []
    for fl in fields:
        attrs = attrs_of(fl, fields)
        prefix = "".join(a + " " for a in attrs)
        parts.append(f"{prefix}{fl.ty}" if isinstance(fl.member, int) else f"{prefix}{fl.member}: {fl.ty}")
    if isinstance(fields[0].member, int):
        return "(" + ", ".join(parts) + ")"
    return " { " + ", ".join(parts) + " }"


def fm_field_attrs(fl, _fields):
    return (["#[from]"] if fl.from_ else []) + (["#[source]"] if fl.source else [])


def dm_field_attrs(fl, fields):
    src = source_field(fields)
    by_default = fl.member == "source" or (len(fields) == 1 and isinstance(fl.member, int))
    if fl is src and not by_default:
        return ["#[error(source)]"]
    if fl is not src and by_default:
        return ["#[error(not(source))]"]
    return []


def fm_display_attr(display, transparent):
    if transparent:
        return "#[error(transparent)]"
    args = "".join(", " + a for a in display.args)
    return f"#[error({rust_str(display.fmt)}{args})]"


def dm_display_attr(display, transparent, fields):
    """derive_more binds tuple fields as `_N` and named fields by name, and its format string
    has no field shorthand: placeholders for tuple fields become `_N` captures."""
    if transparent:
        return f"#[display(fmt = \"{{}}\", {binding(fields[0].member)})]"
    # derive_more infers bounds only from explicit arguments, so every placeholder that names a
    # field becomes positional with the field's binding as its argument, in placeholder order.
    members = {fl.member for fl in fields}
    explicit = iter(rewrite_args(display.args))
    args = []

    def placeholder(m):
        name, spec = m.group(1), m.group(2) or ""
        if name == "":
            args.append(next(explicit))
            return "{" + spec + "}"
        member = int(name) if name.isdigit() else name
        if member not in members:
            return m.group(0)
        args.append(binding(member))
        return "{" + spec + "}"

    fmt = re.sub(r"(?<!\{)\{([A-Za-z0-9_]*)(:[^}]*)?\}", placeholder, display.fmt)
    args += list(explicit)
    return f"#[display(fmt = {rust_str(fmt)}{''.join(', ' + a for a in args)})]"


def has_from(item):
    fields = item.fields if item.kind == "struct" else [fl for v in item.variants for fl in v.fields]
    return from_field(fields) is not None


def definition(item, variant):
    if variant in FLOOR_DERIVES:
        # The same input tokens as the faultmark variant, handed to a derive of the floor crate.
        return definition(item, "faultmark").replace("faultmark::Error", FLOOR_DERIVES[variant], 1)
    g = generics(item)
    lines = []
    if variant == "faultmark":
        lines.append("#[derive(faultmark::Error, Debug)]")
        field_attrs = fm_field_attrs
    elif variant == "hand":
        lines.append("#[derive(Debug)]")
        field_attrs = lambda fl, fs: []
    else:
        derives = ["Debug", "derive_more::Display", "derive_more::Error"]
        if has_from(item):
            derives.append("derive_more::From")
        lines.append(f"#[derive({', '.join(derives)})]")
        field_attrs = dm_field_attrs
    if item.kind == "struct":
        if variant == "faultmark":
            lines.append(fm_display_attr(item.display, item.transparent))
        elif variant == "derive_more":
            lines.append(dm_display_attr(item.display, item.transparent, item.fields))
        body = fields_decl(item.fields, field_attrs)
        semi = ";" if not body.startswith(" {") else ""
        lines.append(f"pub struct {item.ident}{g}{body}{semi}")
    else:
        lines.append(f"pub enum {item.ident}{g} {{")
        for v in item.variants:
            if variant == "faultmark":
                lines.append("    " + fm_display_attr(v.display, v.transparent))
                lines.append(f"    {v.ident}{fields_decl(v.fields, field_attrs)},")
            elif variant == "derive_more":
                lines.append("    " + dm_display_attr(v.display, v.transparent, v.fields))
                if from_field(v.fields) is not None:
                    lines.append("    #[from]")
                lines.append(f"    {v.ident}{fields_decl(v.fields, field_attrs)},")
            else:
                lines.append(f"    {v.ident}{fields_decl(v.fields, field_attrs)},")
        lines.append("}")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------------------------
# The support items for the hand-written crate


def runtime_private_module(runtime=RUNTIME):
    """The runtime's `__private` module, copied verbatim so that the hand-written crate resolves
    the same support items through the same impls as the derived one; but for the derive crate's
    macro that makes the provide support, which the hand-written impls (no `provide`) do not use
    and a crate without the derive cannot invoke. The module's `std` cfgs hold in the crates that
    copy it, which have a default `std` feature of their own (cargo_toml)."""
    path = os.path.join(runtime, "src", "lib.rs")
    with open(path, encoding="utf-8") as fh:
        text = fh.read()
    start = text.find("pub mod __private {")
    if start < 0:
        sys.exit(f"gen.py: no `pub mod __private` in {path}")
    depth, i = 0, text.index("{", start)
    while True:
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                break
        i += 1
    module = text[start: i + 1]
    return re.sub(r"(?m)^\s*(#\[cfg\([^\n]*\)\]\n\s*)?faultmark_derive::__provide_support!\([^)]*\);\n", "",
                  module)


# ---------------------------------------------------------------------------------------------
# Output


def tool_expansion(tool, source):
    """The derive's own expansion of `source`, from the expansion tool."""
    proc = subprocess.run([tool], input=source, capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit(f"gen.py: {tool} failed:\n{proc.stderr}")
    return proc.stdout


# The types of a crate that already uses serde: three derives of `Serialize` and `Deserialize`
# each, the same in every variant. serde_derive builds syn, which a syn-based error derive then
# shares, so this crate shows what an error derive adds where syn is paid for anyway.
SERDE_TYPES = """
#[derive(Debug, serde::Serialize, serde::Deserialize)]
pub struct Settings {
    pub name: String,
    pub retries: u32,
    #[serde(default)]
    pub timeout_ms: Option<u64>,
    pub tags: Vec<String>,
}

#[derive(Debug, serde::Serialize, serde::Deserialize)]
#[serde(rename_all = "snake_case")]
pub enum Mode {
    Fast,
    Careful { depth: u8 },
    Custom(String),
}

#[derive(Debug, serde::Serialize, serde::Deserialize)]
pub struct Record {
    pub id: u64,
    pub mode: Mode,
    #[serde(skip_serializing_if = "Option::is_none")]
    pub settings: Option<Settings>,
}
"""


def lib_rs(items, variant, tool=None, runtime=RUNTIME, serde=False):
    out = ["// Generated by bench/compile/gen.py; do not edit.\n",
           "#![allow(dead_code, unexpected_cfgs, non_shorthand_field_patterns)]\n\n"]
    tail = assertions(items) + (SERDE_TYPES if serde else "")
    if variant in ("hand", "noop", "text"):
        # The copy's re-exports that no impl of the crate names (the backtrace type) are unused.
        out.append("#[allow(unused_imports)]\nmod faultmark {\n" + runtime_private_module(runtime) + "\n}\n\n")
        if tool and variant == "hand":
            derived = "".join(definition(it, "faultmark") for it in items)
            out.append("".join(definition(it, "hand") for it in items))
            out.append(tool_expansion(tool, derived))
            out.append(tail)
            return "".join(out)
    for it in items:
        out.append(definition(it, variant))
        if variant in ("hand", "noop"):
            out.append(expand(it))
        out.append("\n")
    out.append(tail)
    return "".join(out)


def assertions(items):
    """A few types must implement the traits, so that a variant whose impls went missing (a
    floor derive that answers nothing, say) fails to build instead of timing nothing."""
    names = [it.ident for it in items if not it.params][:5]
    checks = "".join(f"    assert_error::<{n}>();\n" for n in names)
    return ("const _: fn() = || {\n"
            "    fn assert_error<T: std::error::Error + ::core::fmt::Display>() {}\n"
            f"{checks}}};\n")


def floor_lib_rs(items):
    arms = "".join(f'        "{it.ident}" => r###"{expand(it)}"###,\n' for it in items)
    return f"""// Generated by bench/compile/gen.py; do not edit.
//! The floors: derives with no dependencies that do nothing, or answer precomputed text.
extern crate proc_macro;

use proc_macro::{{TokenStream, TokenTree}};

#[proc_macro_derive(Nothing, attributes(backtrace, error, from, source))]
pub fn nothing(_input: TokenStream) -> TokenStream {{
    TokenStream::new()
}}

#[proc_macro_derive(Text, attributes(backtrace, error, from, source))]
pub fn text(input: TokenStream) -> TokenStream {{
    let mut after_keyword = false;
    for tree in input {{
        if let TokenTree::Ident(ident) = tree {{
            let name = ident.to_string();
            if after_keyword {{
                return expansion(&name).parse().unwrap();
            }}
            after_keyword = name == "struct" || name == "enum";
        }}
    }}
    TokenStream::new()
}}

fn expansion(name: &str) -> &'static str {{
    match name {{
{arms}        _ => "",
    }}
}}
"""


def cargo_toml(variant, crate_dir, runtime=RUNTIME, serde=False, registry=None):
    name = f"fm_bench_{variant}"
    deps = 'serde = { version = "1", features = ["derive"] }\n' if serde else ""
    if variant == "faultmark" and registry:
        deps += f'faultmark = "={registry.version}"\n'
    elif variant == "faultmark":
        rel = os.path.relpath(runtime, crate_dir)
        deps += f'faultmark = {{ path = "{rel}" }}\n'
    elif variant == "derive_more":
        deps += 'derive_more = "0.99"\n'
    elif variant in FLOOR_DERIVES:
        deps += 'fm_floor = { path = "../floor" }\n'
    # The crates that copy the runtime's private module build it as the runtime's default does.
    features = '[features]\ndefault = ["std"]\nstd = []\n\n' if variant in ("hand", "noop", "text") else ""
    return (f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
            f"[lib]\npath = \"src/lib.rs\"\n\n{features}[dependencies]\n{deps}\n"
            "# A workspace of its own: the crate may be generated inside the faultmark repository.\n"
            "[workspace]\n")


DEBIAN = "/usr/share/cargo/registry"


def registry_config(directory=DEBIAN):
    what = ("derive_more, serde and their dependencies come from Debian's packaged crates"
            if directory == DEBIAN else
            "faultmark comes from a registry as users get it, beside Debian's packaged crates")
    return (f"# {what}.\n[source.crates-io]\nreplace-with = \"bench\"\n\n"
            f"[source.bench]\ndirectory = \"{directory}\"\n")


def write_if_changed(path, text):
    # Unchanged files keep their mtime, so regenerating does not invalidate a warm target dir.
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def write_crate(root, n, variant, tool=None, runtime=RUNTIME, serde=False, registry=None):
    """Writes one workload crate; `runtime` is the faultmark runtime crate to depend on, by path,
    or `registry` (see `bench/compile/run`) holds it packaged. With `serde` the crate also derives
    serde's traits on a few types (directory `n<N>-serde`)."""
    group = os.path.join(root, f"n{n}-serde" if serde else f"n{n}")
    crate = os.path.join(group, variant)
    os.makedirs(os.path.join(crate, "src"), exist_ok=True)
    write_if_changed(os.path.join(crate, "Cargo.toml"), cargo_toml(variant, crate, runtime, serde, registry))
    write_if_changed(os.path.join(crate, "src", "lib.rs"), lib_rs(workload(n), variant, tool, runtime, serde))
    if variant in FLOOR_DERIVES:
        floor = os.path.join(group, "floor")
        os.makedirs(os.path.join(floor, "src"), exist_ok=True)
        write_if_changed(os.path.join(floor, "Cargo.toml"),
                         '[package]\nname = "fm_floor"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
                         "[lib]\nproc-macro = true\n\n[workspace]\n")
        write_if_changed(os.path.join(floor, "src", "lib.rs"), floor_lib_rs(workload(n)))
    from_registry = variant == "faultmark" and registry
    if variant == "derive_more" or serde or from_registry:
        os.makedirs(os.path.join(crate, ".cargo"), exist_ok=True)
        write_if_changed(os.path.join(crate, ".cargo", "config.toml"),
                         registry_config(registry.directory if from_registry else DEBIAN))
    if from_registry:
        # A freshly packaged crate has a checksum of its own, which an old lock file contradicts.
        try:
            os.remove(os.path.join(crate, "Cargo.lock"))
        except FileNotFoundError:
            pass
    return crate


# ---------------------------------------------------------------------------------------------
# Checking the hand-written impls against the derive

TOKEN = re.compile(r"""
    (?P<str>r\#*"|b?"(?:[^"\\]|\\.)*")
  | (?P<lifetime>'[A-Za-z_][A-Za-z0-9_]*(?!'))
  | (?P<char>'(?:[^'\\]|\\.)')
  | (?P<ident>(?:r\#)?[A-Za-z_][A-Za-z0-9_]*)
  | (?P<num>[0-9][A-Za-z0-9_.]*)
  | (?P<punct>[^\sA-Za-z0-9_])
""", re.X | re.S)


def tokens(text):
    """Rust tokens as strings, whitespace and comments dropped; enough for generated code."""
    text = re.sub(r"//[^\n]*", "", text)
    return [m.group(0) for m in TOKEN.finditer(text)]


def check(n, tool):
    items = workload(n)
    mismatches = 0
    for it in items:
        want = tokens(tool_expansion(tool, definition(it, "faultmark")))
        have = tokens(expand(it))
        if want != have:
            mismatches += 1
            k = next((i for i, (a, b) in enumerate(zip(want, have)) if a != b), min(len(want), len(have)))
            print(f"{it.ident}: differs at token {k}:\n  derive: {' '.join(want[max(0, k - 8): k + 8])}\n"
                  f"  ours:   {' '.join(have[max(0, k - 8): k + 8])}", file=sys.stderr)
    kinds = len({re.sub(r"[0-9]+$", "", it.ident) for it in items})
    if mismatches:
        print(f"check: {mismatches} of {len(items)} types differ", file=sys.stderr)
        return 1
    print(f"check: the hand-written impls of {len(items)} types ({kinds} shapes) equal the derive's")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    w = sub.add_parser("write", help="write the workload crates")
    w.add_argument("-n", type=int, action="append", required=True, help="number of types (repeatable)")
    w.add_argument("--out", default=os.path.join(HERE, "out"))
    w.add_argument("--variant", choices=VARIANTS, action="append")
    w.add_argument("--hand-from-tool", metavar="TOOL", help="take the hand-written impls from faultmark-expand")
    w.add_argument("--serde", action="store_true", help="add the serde derives (the crates go to out/n<N>-serde/)")
    c = sub.add_parser("check", help="compare the hand-written impls with faultmark-expand")
    c.add_argument("-n", type=int, default=60)
    c.add_argument("--tool", default=os.path.join(REPO, "build", "faultmark-expand"))
    s = sub.add_parser("stats", help="print the mix of a workload")
    s.add_argument("-n", type=int, default=2000)
    args = ap.parse_args()
    if args.cmd == "check":
        return check(args.n, args.tool)
    if args.cmd == "stats":
        items = workload(args.n)
        enums = [it for it in items if it.kind == "enum"]
        wrappers = [it for it in items if it.params]
        froms = sum(len(re.findall(r"convert::From<", expand(it))) for it in items)
        print(f"{len(items)} types: {len(enums)} enums "
              f"({min(len(e.variants) for e in enums)}-{max(len(e.variants) for e in enums)} variants), "
              f"{len(items) - len(enums) - len(wrappers)} structs, {len(wrappers)} generic wrappers, "
              f"{froms} From impls")
        return 0
    for n in args.n:
        for variant in args.variant or VARIANTS:
            print(write_crate(args.out, n, variant, args.hand_from_tool if variant == "hand" else None,
                              serde=args.serde))
    return 0


if __name__ == "__main__":
    sys.exit(main())
