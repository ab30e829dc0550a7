#!/usr/bin/env python3
"""Seed inputs for the fuzz targets, taken from the project's own fixtures.

    fuzz/seeds.py OUT_DIR

writes OUT_DIR/source, OUT_DIR/tokens and OUT_DIR/fmt, one file per snippet. The snippets are
the Rust sources of the crate tests and compile-fail cases, and every C++ string literal in
tests/cpp that holds an item (`struct`, `enum`, `union`); the fmt seeds are the format strings
and arguments of every `#[error("...", ...)]` among them, in the fmt target's byte layout. The
raw seeds are many and redundant: `fuzz/run merge` reduces them into the committed corpus.
"""
import hashlib
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def cpp_string_literals(text):
    """Adjacent C++ string literals, concatenated and unescaped (raw strings included)."""
    out, pieces, pos = [], [], 0
    token = re.compile(r'R"([^(\s]*)\(|"|//[^\n]*|/\*.*?\*/|\'(?:\\.|[^\\\'])\'|[^"R/\']+|.', re.S)
    while pos < len(text):
        m = token.match(text, pos)
        if m.group(0).startswith('R"'):
            end = text.index(')' + m.group(1) + '"', m.end())
            pieces.append(text[m.end():end])
            pos = end + len(m.group(1)) + 2
            continue
        if m.group(0) == '"':
            s = m.end()
            buf = []
            while text[s] != '"':
                if text[s] == '\\':
                    esc = text[s + 1]
                    buf.append({'n': '\n', 't': '\t', '0': '\0', 'r': '\r'}.get(esc, esc))
                    s += 2
                else:
                    buf.append(text[s])
                    s += 1
            pieces.append(''.join(buf))
            pos = s + 1
            continue
        if pieces and not m.group(0).strip():
            pos = m.end()
            continue
        if pieces:
            out.append(''.join(pieces))
            pieces = []
        pos = m.end()
    if pieces:
        out.append(''.join(pieces))
    return out


def snippets():
    for path in sorted((ROOT / 'tests/cpp').glob('*_test.cpp')):
        for s in cpp_string_literals(path.read_text()):
            if re.search(r'\b(struct|enum|union)\b', s):
                yield s
    for pattern in ('faultmark/tests/*.rs', 'ui/tests/ui/**/*.rs', 'faultmark/examples/*.rs'):
        for path in sorted(ROOT.glob(pattern)):
            yield path.read_text()


ERROR_ATTR = re.compile(r'#\[error\(\s*"((?:[^"\\]|\\.)*)"(.*?)\)\]', re.S)


def rust_unescape(s):
    s = re.sub(r'\\u\{([0-9a-fA-F]+)\}', lambda m: chr(int(m.group(1), 16)), s)
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t', '0': '\0', 'r': '\r'}.get(m.group(1), m.group(1)), s)


def fmt_seed(fmt, args, shape):
    # The target reads its shape byte from the end and the format string from the front, up to a
    # backslash that is not doubled (libFuzzer's random-length string).
    return fmt.replace('\\', '\\\\').encode() + b'\\|' + args.encode() + bytes([shape])


def write(directory, data):
    directory.mkdir(parents=True, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    (directory / name).write_bytes(data)


def main():
    out = pathlib.Path(sys.argv[1])
    for s in snippets():
        data = s.encode()
        write(out / 'source', data)
        write(out / 'tokens', data)
        for m in ERROR_ATTR.finditer(s):
            fmt, args = rust_unescape(m.group(1)), m.group(2)
            for shape in (0x0F, 0x06, 0xFF):  # named fields, tuple fields, named + begin_expr
                write(out / 'fmt', fmt_seed(fmt, args, shape))


if __name__ == '__main__':
    main()
