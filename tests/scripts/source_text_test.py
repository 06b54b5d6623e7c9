#!/usr/bin/env python3
"""No string or character literal of the sources (C++ and scripts) holds a byte above 0x7F as such.

The fonts are 8-bit: a text the program shows is made of the single bytes they draw, and a
character typed into a literal is stored as the editor's UTF-8 (two bytes, drawn as two wrong
glyphs). Such a character is written as its escape ("tr\\xE4gheit"). Comments may hold any text.
First the scanner on small fixtures, then the tree.

    source_text_test.py
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# the scripts of the demo (".d") show their texts through the same fonts
FOLDERS = ["app", "bench", "demo", "engine", "fuzz", "game", "platform", "tests"]
SUFFIXES = (".cpp", ".h", ".hpp", ".inl", ".cc", ".d")
PREFIXES = {"u8", "u", "U", "L", "u8R", "uR", "UR", "LR", "R"}


def literal_bytes_above_ascii(data):
    """Line numbers of literals holding a byte above 0x7F, in order."""
    found = []
    i, n, line = 0, len(data), 1

    def word_before(k):
        j = k
        while j > 0 and (chr(data[j - 1]).isalnum() or data[j - 1] == ord("_")):
            j -= 1
        return data[j:k].decode("latin-1")

    while i < n:
        c = data[i]
        if c == ord("\n"):
            line += 1
            i += 1
        elif data.startswith(b"//", i):
            while i < n and data[i] != ord("\n"):
                i += 1
        elif data.startswith(b"/*", i):
            end = data.find(b"*/", i + 2)
            end = n if end < 0 else end + 2
            line += data.count(b"\n", i, end)
            i = end
        elif c == ord('"') and word_before(i).endswith("R") and word_before(i) in PREFIXES:
            # a raw string: R"delim( ... )delim"
            open_paren = data.find(b"(", i)
            delim = data[i + 1:open_paren]
            end = data.find(b")" + delim + b'"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            if any(b > 0x7F for b in data[i:end]):
                found.append(line)
            line += data.count(b"\n", i, end)
            i = end
        elif c == ord('"') or (c == ord("'") and word_before(i) in ("",) + tuple(PREFIXES)):
            # a quote after a number is a digit separator (1'000), not a character literal
            j = i + 1
            bad = False
            while j < n and data[j] != c and data[j] != ord("\n"):
                if data[j] == ord("\\"):
                    j += 1
                elif data[j] > 0x7F:
                    bad = True
                j += 1
            if bad:
                found.append(line)
            i = j + 1 if j < n and data[j] == c else j
        else:
            i += 1
    return found


FIXTURES = [
    ("a typed umlaut in a string", 'const char* t = "tr\u00e4gheit";\n', [1]),
    ("its escape", 'const char* t = "tr\\xE4gheit";\n', []),
    ("a comment may hold it", '// Pl\u00fccker lines\nint a; /* \u00fc\n */ int b = 1;\n', []),
    ("a character literal", "int x;\nchar c = '\u00e4';\n", [2]),
    ("an escaped quote does not end the string", 'auto s = "say \\" \u00e4";\n', [1]),
    ("a digit separator is no quote", "int n = 1'000; // \u00e4\nauto s = \"\u00f6\";\n", [2]),
    ("a raw string over lines", 'auto s = R"x(\n"\u00e4\n)x";\nauto t = "ok";\n', [1]),
    ("a prefixed string", 'auto s = u8"\u00e4";\n', [1]),
    ("an apostrophe inside a comment", "// the hero's \u00e4\nauto s = \"ok\";\n", []),
]


def main():
    failed = 0
    for name, text, want in FIXTURES:
        got = literal_bytes_above_ascii(text.encode("utf-8"))
        if got != want:
            print(f"FAIL fixture '{name}': lines {got}, expected {want}")
            failed += 1
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(base, name)
                with open(path, "rb") as f:
                    data = f.read()
                if all(b < 0x80 for b in data):
                    continue
                for line in literal_bytes_above_ascii(data):
                    print(f"{os.path.relpath(path, ROOT)}:{line}: a literal holds a byte above 0x7F "
                          "(write the byte the fonts draw as an escape, e.g. \\xE4)")
                    failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
