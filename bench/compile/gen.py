#!/usr/bin/env python3
"""Writes the compile-time workload: one crate with N error types, in several variants.

- `faultmark`: the types derive `faultmark::Error` (path dependency on the runtime crate, or a
  registry's, see `run`).
- `hand`: the same types with the impls that faultmark generates for them written out: the
  compiler sees exactly the code of the first variant minus the macro call. The runtime's
  support items are copied into the crate as a local module `faultmark`, so that the generated
  `faultmark::__private::...` paths resolve without building the proc-macro crate.
- `derive_more`: the same types with derive_more 0.99's Display, Error and From, attributes
  chosen to give the same messages, sources and conversions.
- `lean`: the impls a careful person writes by hand for these types: the same messages, sources
  and conversions, without what a derive adds to be robust in any crate.
- the floors, derives without dependencies (see FLOOR_DERIVES): `noop` answers nothing, `text`
  the `hand` impls as precomputed text, `fmtext` the derive's output as the expansion tool
  prints it, `leantext` the `lean` impls.

The impls of `hand` are produced here from a small model of the types. `--hand-from-tool` takes
them from `faultmark-expand` instead, and `check` compares the two token by token, so that
`hand` stays exactly what the derive writes.

`write --serde` adds three types deriving serde's `Serialize` and `Deserialize` to every variant
(serde from Debian's packaged crates), for the cold build of a crate that already builds syn.

Two mixes of types (`--mix`). `default` follows the anchor workload (2,000 types: 800 enums of
3-5 variants, 800 structs, 400 generic wrappers): every fifth type is a generic wrapper, the
rest alternate between enums and structs. `equal`: enums of 3-5 variants, structs with named
fields, tuple structs, generic structs with a message and transparent wrappers, in equal
shares. `write --edit` edits one message (the incremental check's edit, see `edit_target`);
`count` counts the tokens of the impls and what the derive adds to them. Standard library only.
"""

import argparse
import copy
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field
from typing import List, Optional, Tuple, Union

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
RUNTIME = os.path.join(REPO, "faultmark")
TOOL = os.path.join(REPO, "build", "faultmark-expand")
VARIANTS = ("faultmark", "hand", "derive_more", "noop", "text", "fmtext", "lean", "leantext")
# The floors of a derive without dependencies, beside the three variants proper: `noop` is the
# hand-written crate with a derive that returns nothing on every type (what any derive call
# costs at least), `text` a derive that returns the hand-written impls as precomputed text,
# parsed by the compiler (what emitting exactly these impls costs at least). `fmtext` answers
# the derive's own output instead, as the expansion tool prints it: the same tokens as `text`
# while the check below passes, and still the derive's output when the model here lags behind
# it. `lean` is the impls a careful person writes for these types, without anything a derive
# adds to be robust in any crate, and `leantext` answers those as text: against it the cost of
# the derive's output shows, where `text` and `fmtext` only show the cost of running it.
FLOOR_DERIVES = {"noop": "fm_floor::Nothing", "text": "fm_floor::Text", "fmtext": "fm_floor::Text",
                 "leantext": "fm_floor::Text"}
# Each floor crate's directory beside the workload crates; `noop` and `text` share one.
FLOOR_CRATES = {"noop": "floor", "text": "floor", "fmtext": "floor-fmtext", "leantext": "floor-lean"}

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


def tuple_struct_item(k, i):
    if k == 0:
        return Item("struct", f"Code{i}", [], fields=tuple_fields(f("u32")),
                    display=Display("error code {0}"))
    if k == 1:
        return Item("struct", f"Wrapped{i}", [],
                    fields=tuple_fields(f("String"), f("std::io::Error", source=True)),
                    display=Display("while {0}"))
    if k == 2:
        return Item("struct", f"BadInt{i}", [],
                    fields=tuple_fields(f("std::num::ParseIntError", from_=True)),
                    display=Display("bad integer"))
    return Item("struct", f"Span{i}", [], fields=tuple_fields(f("usize"), f("usize")),
                display=Display("bad span {0}..{1}"))


def generic_struct_item(k, i):
    """Generic structs with a message: a generic source, a generic field shown by `{:?}` or by
    `{}`, two type parameters."""
    if k == 0:
        return generic_item(1, i)
    if k == 1:
        return generic_item(2, i)
    if k == 2:
        return Item("struct", f"Invalid{i}", ["T"],
                    fields=[Field("value", "T", generic=True), Field("reason", "String")],
                    display=Display("invalid value {value}: {reason}"))
    return Item("struct", f"Entry{i}", ["K", "V"],
                fields=[Field("key", "K", generic=True), Field("value", "V", generic=True)],
                display=Display("bad entry {key:?} = {value}"))


def transparent_item(k, i):
    """`#[error(transparent)]` wrappers, generic or not, tuple or named, with `From` or without."""
    if k == 0:
        return generic_item(0, i)
    if k == 1:
        return Item("struct", f"IoWrap{i}", [],
                    fields=tuple_fields(f("std::io::Error", from_=True)), transparent=True)
    if k == 2:
        return Item("struct", f"FmtWrap{i}", [],
                    fields=[Field("inner", "std::fmt::Error", from_=True)], transparent=True)
    return Item("struct", f"Shared{i}", ["E"], fields=[Field("inner", "E", generic=True)],
                transparent=True)


MIXES = ("default", "equal")


def workload(n, mix="default"):
    """The N types of a mix. `default`: every fifth type a generic wrapper, the rest alternating
    between enums and structs with named fields. `equal`: enums of 3-5 variants, structs with
    named fields, tuple structs, generic structs with a message and transparent wrappers, one
    in five each."""
    if mix == "equal":
        shapes = (enum_item, struct_item, tuple_struct_item, generic_struct_item, transparent_item)
        return [shapes[i % 5]((i // 5) % 4, i) for i in range(n)]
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
    # Each argument shorthand's local, the user's token, is bound to the field's binding first;
    # `unused_variables` is allowed only where a macro among the arguments could drop it, the
    # shadowing lints only on a second binding of a name.
    shorthands = [s for arg in display.args
                  for s in re.findall(r"(?<![\w.])\.(?:[0-9]+|[A-Za-z_][A-Za-z0-9_]*)", arg)]
    locals_ = [binding(int(s[1:]) if s[1:].isdigit() else s[1:]) for s in shorthands]
    if locals_:
        droppable = any(re.search(r"[A-Za-z_][A-Za-z0-9_]*\s*!\s*[(\[{]", a) for a in display.args)
        lets, seen = "", set()
        for l in locals_:
            lints = (["unused_variables"] if droppable else []) + (
                ["clippy::shadow_same, clippy::shadow_unrelated"] if l in seen else [])
            seen.add(l)
            lets += (f"#[allow({', '.join(lints)})] " if lints else "") + f"let {l} = {l}; "
        expr = f"{{ {lets}{expr} }}"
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


def source_object(reference, item, fl):
    """The source field as the generated code hands it on: as it is when its type is one of the
    item's type parameters or a path into the standard library from the root (`::std::…`) without
    generic arguments (no type of the workload is an `Option` or in a packed struct), else
    through the runtime's wrapper."""
    if fl.ty in item.params or re.fullmatch(r"::(std|core|alloc)(::[A-Za-z_][A-Za-z0-9_]*)+", fl.ty):
        return reference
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
        body = f"faultmark::__private::Error::source({source_object('&self.' + str(only.member), item, only)})"
    elif src is not None:
        if src.generic:
            error_bounds.insert(src.ty, "faultmark::__private::Error + 'static")
        body = f"::core::option::Option::Some({source_object('&self.' + str(src.member), item, src)})"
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
        others = False
        for v in item.variants:
            src = source_field(v.fields)
            if v.transparent:
                only = v.fields[0]
                if only.generic:
                    error_bounds.insert(only.ty, "faultmark::__private::Error")
                arms.append(f"{ty}::{v.ident} {{{only.member}: transparent}} => "
                            f"faultmark::__private::Error::source({source_object('transparent', item, only)}),")
            elif src is not None:
                if src.generic:
                    error_bounds.insert(src.ty, "faultmark::__private::Error + 'static")
                arms.append(f"{ty}::{v.ident} {{{src.member}: source, ..}} => "
                            f"::core::option::Option::Some({source_object('source', item, src)}),")
            else:
                # The variants without a source share the last arm (no variant of the workload
                # is under a cfg, which would keep its own).
                others = True
        if others:
            arms.append("_ => ::core::option::Option::None,")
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
# The impls a careful person writes by hand for the same types (the `lean` variants): the same
# messages, sources and conversions, with the traits imported once at the top of the crate and
# nothing a derive adds to stay robust in any crate (attributes, extension-trait calls, paths
# from the root).

LEAN_PRELUDE = "use std::error::Error;\nuse std::fmt;\n\n"
LEAN_FMT_SIG = "fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result"
LEAN_SOURCE_SIG = "fn source(&self) -> Option<&(dyn Error + 'static)>"
PLACEHOLDER = re.compile(r"\{\{|\}\}|\{([A-Za-z0-9_]*)(:[^}]*)?\}")


def lean_message(display, value_of):
    """`write!` with positional arguments, or `write_str` for a message without any; `value_of`
    gives the expression of a field by member. Returns the expression and the members used."""
    explicit = iter(display.args)
    args, used = [], []

    def positional(m):
        if m.group(0) in ("{{", "}}"):
            return m.group(0)
        name, format_spec = m.group(1), m.group(2) or ""
        if name == "":
            arg = next(explicit)
            member = int(arg[1:]) if arg[1:].isdigit() else arg[1:]
        else:
            member = int(name) if name.isdigit() else name
        used.append(member)
        args.append(value_of(member))
        return "{" + format_spec + "}"

    fmt = PLACEHOLDER.sub(positional, display.fmt)
    if not args:
        return f"f.write_str({rust_str(display.fmt)})", used
    return f"write!(f, {rust_str(fmt)}{''.join(', ' + a for a in args)})", used


def lean_bounds(item):
    """Bounds on each type parameter, written inline: those the message needs (Display) and
    those `Error` needs besides (Debug for the derived Debug, Error for a generic source)."""
    display, error = {p: [] for p in item.params}, {p: [] for p in item.params}
    src = source_field(item.fields)
    for p in item.params:
        for fl in item.fields:
            if fl.ty != p:
                continue
            if item.transparent:
                display[p].append("fmt::Display")
                error[p].append("Error")
            if item.display is not None:
                for m in PLACEHOLDER.finditer(item.display.fmt):
                    name = m.group(1)
                    if name and (int(name) if name.isdigit() else name) == fl.member:
                        trait = "fmt::Debug" if (m.group(2) or "").endswith("?") else "fmt::Display"
                        if trait not in display[p]:
                            display[p].append(trait)
            if fl is src and not item.transparent:
                error[p].append("Error + 'static")
        if not error[p]:
            error[p] = sorted(set(display[p]) | {"fmt::Debug"}, key=lambda t: t != "fmt::Debug")
    def params(bounds):
        return "<" + ", ".join(f"{p}: {' + '.join(bounds[p])}" if bounds[p] else p for p in item.params) + ">"
    return params(display), params(error)


def lean_binding(member):
    return f"v{member}" if isinstance(member, int) else member


def lean_pattern(ty, v, used):
    if not v.fields:
        return f"{ty}::{v.ident}"
    if isinstance(v.fields[0].member, int):
        return f"{ty}::{v.ident}(" + ", ".join(
            lean_binding(fl.member) if fl.member in used else "_" for fl in v.fields) + ")"
    names = [fl.member for fl in v.fields if fl.member in used]
    rest = ".." if len(names) < len(v.fields) else ""
    inner = ", ".join(names + ([rest] if rest else []))
    return f"{ty}::{v.ident} {{ {inner} }}"


def lean_from(item, fl, path, g):
    if isinstance(fl.member, int):
        build = f"{path}(source)"
    else:
        build = f"{path} {{ {'' if fl.member == 'source' else fl.member + ': '}source }}"
    return (f"impl{g} From<{fl.ty}> for {item.ident}{g} {{\n"
            f"    fn from(source: {fl.ty}) -> Self {{\n        {build}\n    }}\n}}\n")


def lean_struct(item):
    g = generics(item)
    display_params, error_params = lean_bounds(item) if item.params else ("", "")
    src = source_field(item.fields)
    if item.transparent:
        only = item.fields[0].member
        source = f"self.{only}.source()"
        message = f"fmt::Display::fmt(&self.{only}, f)"
    else:
        source = f"Some(&self.{src.member})" if src is not None else None
        message, _ = lean_message(item.display, lambda m: f"self.{m}")
    method = f"\n    {LEAN_SOURCE_SIG} {{\n        {source}\n    }}\n" if source else ""
    out = [f"impl{display_params} fmt::Display for {item.ident}{g} {{\n"
           f"    {LEAN_FMT_SIG} {{\n        {message}\n    }}\n}}\n",
           f"impl{error_params} Error for {item.ident}{g} {{{method}}}\n"]
    fr = from_field(item.fields)
    if fr is not None:
        out.append(lean_from(item, fr, "Self", g))
    return "".join(out)


def lean_enum(item):
    assert not item.params, "no generic enum in the workload"
    ty = item.ident
    display_arms, source_arms, froms = [], [], []
    for v in item.variants:
        src = source_field(v.fields)
        if v.transparent:
            only = v.fields[0].member
            pattern = lean_pattern("Self", v, [only])
            display_arms.append(f"{pattern} => fmt::Display::fmt({lean_binding(only)}, f),")
            source_arms.append(f"{pattern} => {lean_binding(only)}.source(),")
        else:
            message, used = lean_message(v.display, lean_binding)
            display_arms.append(f"{lean_pattern('Self', v, used)} => {message},")
            if src is not None:
                source_arms.append(f"{lean_pattern('Self', v, [src.member])} => "
                                   f"Some({lean_binding(src.member)}),")
        fr = from_field(v.fields)
        if fr is not None:
            froms.append(lean_from(item, fr, f"Self::{v.ident}", ""))
    if source_arms and len(source_arms) < len(item.variants):
        source_arms.append("_ => None,")
    method = ""
    if source_arms:
        method = (f"\n    {LEAN_SOURCE_SIG} {{\n        match self {{\n"
                  + "".join(f"            {a}\n" for a in source_arms) + "        }\n    }\n")
    return (f"impl fmt::Display for {ty} {{\n    {LEAN_FMT_SIG} {{\n        match self {{\n"
            + "".join(f"            {a}\n" for a in display_arms) + "        }\n    }\n}\n"
            f"impl Error for {ty} {{{method}}}\n" + "".join(froms))


def lean(item):
    return lean_struct(item) if item.kind == "struct" else lean_enum(item)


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
    elif variant in ("hand", "lean"):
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
    """The derive's own expansion of `source`, from the expansion tool, as a stable compiler gets
    it (no `provide`): the workload's crates build on stable."""
    proc = subprocess.run([tool, "--no-provide"], input=source, capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit(f"gen.py: {tool} failed:\n{proc.stderr}")
    return proc.stdout


_ANSWERS = {}


def tool_answers(items, mix, tool=TOOL):
    """The derive's output for each of `items`, from one run of the expansion tool, which
    separates the output of consecutive types by an empty line (checked: one part per type, and
    each part names its type)."""
    key = (len(items), mix, tool)
    if key not in _ANSWERS:
        text = tool_expansion(tool, "".join(definition(it, "faultmark") + "\n" for it in items))
        parts = [p + "\n" for p in text.strip("\n").split("\n\n")]
        if len(parts) != len(items) or any(not re.search(rf"\bfor {it.ident}\b", p) for it, p in zip(items, parts)):
            sys.exit(f"gen.py: {tool} gave {len(parts)} parts for {len(items)} types")
        _ANSWERS[key] = parts
    return _ANSWERS[key]


# How the incremental check edits the message: made longer, which moves every later item of the
# file (as most edits do), or changed in place, its length kept (a typo fixed).
EDITS = {"longer": lambda fmt: fmt + " (edited)", "same-length": lambda fmt: fmt.upper()}


def edit_target(items):
    """The type whose message the incremental check edits: the first from the middle on with a
    message that the derive passes on as it is (no placeholder, no argument), so that a floor
    can splice the edited literal from its input. Returns (type index, index of the message's
    `#[error]` attribute, the message)."""
    for i in range(len(items) // 2, len(items)):
        it = items[i]
        displays = [it.display] if it.kind == "struct" else [v.display for v in it.variants]
        for k, d in enumerate(displays):
            if d is not None and not d.args and "{" not in d.fmt and "}" not in d.fmt:
                return i, k, d.fmt
    return None


def edited(items, target, how="longer"):
    """`items` with the target's message edited (see EDITS)."""
    i, k, fmt = target
    it = copy.deepcopy(items[i])
    display = it.display if it.kind == "struct" else it.variants[k].display
    display.fmt = EDITS[how](fmt)
    assert display.fmt != fmt
    return items[:i] + [it] + items[i + 1:]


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
    if variant in ("lean", "leantext"):
        out.append(LEAN_PRELUDE)
    if variant in ("hand", "noop", "text", "fmtext"):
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
        elif variant == "lean":
            out.append(lean(it))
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


def floor_answers(items, variant, mix, tool=TOOL):
    """What the floor crate of `variant` answers, per type name."""
    if variant == "fmtext":
        return list(zip((it.ident for it in items), tool_answers(items, mix, tool)))
    make = lean if variant == "leantext" else expand
    return [(it.ident, make(it)) for it in items]


def raw_str(text):
    hashes = "#" * 3
    assert f'"{hashes}' not in text
    return f'r{hashes}"{text}"{hashes}'


def floor_lib_rs(answers, edit=None):
    """The floor derives. `edit` is (type index, message index, original message) of the type
    whose message the incremental check edits: its answer is cut at that message's literal, and
    the derive puts in the literal from its input, as any derive does, so that editing the
    attribute edits the answer while the floor crate stays as it is."""
    edited = ("", 0, "", "")
    if edit is not None:
        index, message, fmt = edit
        name, text = answers[index]
        literal = rust_str(fmt)
        if text.count(literal) != 1:
            sys.exit(f"gen.py: {literal} is not once in the answer for {name}")
        before, after = text.split(literal)
        edited = (name, message, before, after)
    arms = "".join(f'        "{name}" => {raw_str(text)},\n' for name, text in answers)
    return f"""// Generated by bench/compile/gen.py; do not edit.
//! The floors: derives with no dependencies that do nothing, or answer precomputed text.
extern crate proc_macro;

use proc_macro::{{Delimiter, TokenStream, TokenTree}};

#[proc_macro_derive(Nothing, attributes(backtrace, error, from, source))]
pub fn nothing(_input: TokenStream) -> TokenStream {{
    TokenStream::new()
}}

#[proc_macro_derive(Text, attributes(backtrace, error, from, source))]
pub fn text(input: TokenStream) -> TokenStream {{
    let mut after_keyword = false;
    for tree in input.clone() {{
        if let TokenTree::Ident(ident) = tree {{
            let name = ident.to_string();
            if after_keyword {{
                return answer(&name, input);
            }}
            after_keyword = name == "struct" || name == "enum";
        }}
    }}
    TokenStream::new()
}}

/// The type whose message the incremental check edits, which of its `#[error]` attributes
/// holds it, and its answer before and after that message's literal.
const EDITED: (&str, usize, &str, &str) = ({rust_str(edited[0])}, {edited[1]}, {raw_str(edited[2])}, {raw_str(edited[3])});

fn answer(name: &str, input: TokenStream) -> TokenStream {{
    if name != EDITED.0 {{
        return expansion(name).parse().unwrap();
    }}
    let mut messages = Vec::new();
    error_attributes(input, &mut messages);
    let literal = messages[EDITED.1].clone().expect("a message");
    format!("{{}}{{}}{{}}", EDITED.2, literal, EDITED.3).parse().unwrap()
}}

/// The first token of every `#[error(...)]`, if a literal, in order, the variants' included.
fn error_attributes(stream: TokenStream, out: &mut Vec<Option<String>>) {{
    let mut after_hash = false;
    for tree in stream {{
        let is_hash = matches!(&tree, TokenTree::Punct(p) if p.as_char() == '#');
        if let TokenTree::Group(group) = tree {{
            if after_hash && group.delimiter() == Delimiter::Bracket {{
                let mut inner = group.stream().into_iter();
                if let (Some(TokenTree::Ident(name)), Some(TokenTree::Group(args))) = (inner.next(), inner.next()) {{
                    if name.to_string() == "error" {{
                        out.push(match args.stream().into_iter().next() {{
                            Some(TokenTree::Literal(literal)) => Some(literal.to_string()),
                            _ => None,
                        }});
                    }}
                }}
            }} else if group.delimiter() == Delimiter::Brace {{
                error_attributes(group.stream(), out);
            }}
        }}
        after_hash = is_hash;
    }}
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
        deps += f'fm_floor = {{ path = "../{FLOOR_CRATES[variant]}" }}\n'
    # The crates that copy the runtime's private module build it as the runtime's default does.
    features = '[features]\ndefault = ["std"]\nstd = []\n\n' if variant in ("hand", "noop", "text", "fmtext") else ""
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


def group_dir(root, n, mix="default", serde=False):
    return os.path.join(root, f"n{n}" + ("" if mix == "default" else f"-{mix}") + ("-serde" if serde else ""))


def write_crate(root, n, variant, tool=None, runtime=RUNTIME, serde=False, registry=None, mix="default",
                edit=False, fm_tool=TOOL):
    """Writes one workload crate; `runtime` is the faultmark runtime crate to depend on, by path,
    or `registry` (see `bench/compile/run`) holds it packaged. With `serde` the crate also derives
    serde's traits on a few types (directory `n<N>-serde`); a mix other than the default goes to
    `n<N>-<mix>`. With `edit` the message of `edit_target` is edited (the floor crates stay as
    they are). `fm_tool` is the expansion tool whose output `fmtext` answers."""
    group = group_dir(root, n, mix, serde)
    crate = os.path.join(group, variant)
    items = workload(n, mix)
    target = edit_target(items)
    os.makedirs(os.path.join(crate, "src"), exist_ok=True)
    write_if_changed(os.path.join(crate, "Cargo.toml"), cargo_toml(variant, crate, runtime, serde, registry))
    source = edited(items, target, edit if edit in EDITS else "longer") if edit and target else items
    write_if_changed(os.path.join(crate, "src", "lib.rs"), lib_rs(source, variant, tool, runtime, serde))
    if variant in FLOOR_DERIVES:
        floor = os.path.join(group, FLOOR_CRATES[variant])
        os.makedirs(os.path.join(floor, "src"), exist_ok=True)
        write_if_changed(os.path.join(floor, "Cargo.toml"),
                         '[package]\nname = "fm_floor"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
                         "[lib]\nproc-macro = true\n\n[workspace]\n")
        write_if_changed(os.path.join(floor, "src", "lib.rs"),
                         floor_lib_rs(floor_answers(items, variant, mix, fm_tool), target))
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


def check(n, tool, mix="default"):
    items = workload(n, mix)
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
    print(f"check: the hand-written impls of {len(items)} types ({kinds} shapes, mix {mix}) equal the derive's")
    return 0


COUNTS = (
    ("tokens", None),
    (".as_display()", re.compile(r"\.\s*as_display\s*\(\s*\)")),
    (".as_dyn_error()", re.compile(r"\.\s*as_dyn_error\s*\(\s*\)")),
    ("use ... as _", re.compile(r"\buse\s[^;]*\bas\s+_\s*;")),
    ("#[allow]", re.compile(r"#\s*\[\s*allow\s*\(")),
    ("#[automatically_derived]", re.compile(r"#\s*\[\s*automatically_derived\s*\]")),
    ("impls", re.compile(r"(?m)^\s*impl\b")),
)


def counts(text):
    """What the compiler is handed: tokens as `tokens` splits them (every punctuation character
    one token, delimiters included, a lifetime one), and the pieces a derive adds."""
    return {name: len(tokens(text)) if rx is None else len(rx.findall(text)) for name, rx in COUNTS}


def count(n, mix, tool, files):
    """Counts of the impls of N types: the derive's output (expansion tool), the hand-written
    model of it, the lean impls; and of any FILE given (the expanded source of a crate, say)."""
    items = workload(n, mix)
    texts = [("faultmark (expansion tool)", "".join(tool_answers(items, mix, tool))),
             ("hand (model of the derive's output)", "".join(expand(it) for it in items)),
             ("lean (written by a person)", "".join(lean(it) for it in items))]
    for path in files:
        with open(path, encoding="utf-8") as fh:
            texts.append((path, fh.read()))
    rows = [(name, counts(text)) for name, text in texts]
    head = "| N=%d, mix %s | " % (n, mix) + " | ".join(name for name, _ in COUNTS) + " |"
    print(head)
    print("|" + "---|" * (len(COUNTS) + 1))
    for name, c in rows:
        print(f"| {name} | " + " | ".join(f"{c[k]:,}" for k, _ in COUNTS) + " |")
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
    w.add_argument("--mix", choices=MIXES, default="default")
    w.add_argument("--edit", nargs="?", const="longer", choices=tuple(EDITS),
                   help="edit one message (see edit_target), by default making it longer")
    w.add_argument("--tool", default=TOOL, help="faultmark-expand, for the fmtext floor")
    c = sub.add_parser("check", help="compare the hand-written impls with faultmark-expand")
    c.add_argument("-n", type=int, default=60)
    c.add_argument("--tool", default=TOOL)
    c.add_argument("--mix", choices=MIXES + ("all",), default="all")
    s = sub.add_parser("stats", help="print the mix of a workload")
    s.add_argument("-n", type=int, default=2000)
    s.add_argument("--mix", choices=MIXES, default="default")
    k = sub.add_parser("count", help="count the tokens and the derive's additions in the impls of N types")
    k.add_argument("-n", type=int, default=2000)
    k.add_argument("--mix", choices=MIXES, default="equal")
    k.add_argument("--tool", default=TOOL)
    k.add_argument("file", nargs="*", help="also count these files")
    args = ap.parse_args()
    if args.cmd == "check":
        mixes = MIXES if args.mix == "all" else (args.mix,)
        return max(check(args.n, args.tool, mix) for mix in mixes)
    if args.cmd == "count":
        return count(args.n, args.mix, args.tool, args.file)
    if args.cmd == "stats":
        items = workload(args.n, args.mix)
        enums = [it for it in items if it.kind == "enum"]
        structs = [it for it in items if it.kind == "struct"]
        named = [it for it in structs if it.fields and isinstance(it.fields[0].member, str)]
        transparent = [it for it in structs if it.transparent]
        generic = [it for it in structs if it.params]
        froms = sum(len(re.findall(r"convert::From<", expand(it))) for it in items)
        print(f"{len(items)} types (mix {args.mix}): {len(enums)} enums "
              f"({min(len(e.variants) for e in enums)}-{max(len(e.variants) for e in enums)} variants), "
              f"{len(structs)} structs ({len(named)} with named fields, {len(structs) - len(named)} tuple; "
              f"{len(generic)} generic, {len(transparent)} transparent, "
              f"{len([it for it in generic if it.transparent])} both), {froms} From impls")
        return 0
    for n in args.n:
        for variant in args.variant or VARIANTS:
            print(write_crate(args.out, n, variant, args.hand_from_tool if variant == "hand" else None,
                              serde=args.serde, mix=args.mix, edit=args.edit, fm_tool=args.tool))
    return 0


if __name__ == "__main__":
    sys.exit(main())
