#!/usr/bin/env python3
"""The README's table of keys against the game: every key of the controls page with the names
the page shows on a fresh installation (the bindings of default set 1 of engine/ui/zinput.cpp,
which the start-up writes into a new [KEYS] section, named as in the English table of
engine/ui/zinput_names.cpp, two at most, as the page shows them), and every key of the help page
among them."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MENU = os.path.join(ROOT, "demo", "data", "scripts", "system", "menu")
STRING = r'(?:"(?:[^"\\]|\\.)*"\s*)+'


def read(*path):
    with open(os.path.join(ROOT, *path), encoding="latin-1") as f:
        return f.read()


def text(literals):
    return "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', literals))


def instances(source):
    """name -> {field: value} of the menu script's instances."""
    out = {}
    for m in re.finditer(r"instance\s+(\w+)\s*\([^)]*\)\s*\{(.*?)\};", source, re.S):
        fields = dict(re.findall(r'(\w+(?:\[\d+\])?)\s*=\s*"((?:[^"\\]|\\.)*)"\s*;', m.group(2)))
        out[m.group(1)] = fields
    return out


def controls_page():
    """label -> option key of both pages of the controls menu, in page order."""
    items = instances(read("demo", "data", "scripts", "system", "menu", "opt_controls.d"))
    keys = {}
    for fields in items.values():
        run = re.fullmatch(r"RUN (\w+)", fields.get("actionArgs[0]", ""))
        if run and "text[0]" in fields and "optionKey" in items.get(run.group(1), {}):
            keys[fields["text[0]"]] = items[run.group(1)]["optionKey"]
    return keys


def help_page():
    items = instances(read("demo", "data", "scripts", "system", "menu", "help.d"))
    return [f["optionKey"] for f in items.values() if "optionKey" in f]


def default_names():
    """option key -> the names the controls page shows on a fresh installation."""
    codes = {}
    for header in (("platform", "dinput7", "dinput7_keys.h"), ("engine", "ui", "zinput.h")):
        for name, value in re.findall(r"\b((?:DIK|MOUSE)_\w+)\s*=\s*(0x[0-9A-Fa-f]+)", read(*header)):
            codes[name] = int(value, 16)
    names = {}
    for value, german, english in re.findall(
            r"\{\s*(0x[0-9A-Fa-f]+)\s*,\s*(" + STRING + r")\s*,\s*(nullptr|" + STRING + r")\s*\}",
            read("engine", "ui", "zinput_names.cpp")):
        shown = text(german) if english == "nullptr" else text(english)
        if shown:
            names.setdefault(int(value, 16), shown)
    out = {}
    for entry, set1, both in re.findall(
            r'\{"(key\w+)",\s*\w+,\s*\{[^}]*\},\s*\{([^}]*)\},\s*\{([^}]*)\}\}',
            read("engine", "ui", "zinput.cpp")):
        controls = [c.strip() for c in (set1 + "," + both).split(",") if c.strip()]
        out[entry] = ", ".join(names[codes[c]] for c in controls[:2])
    return out


def readme_table():
    rows = {}
    lines = read("README.md").splitlines()
    start = lines.index("| to | keys | to | keys |")
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        for label, keys in zip(cells[0::2], cells[1::2]):
            if label:
                rows[label] = keys
    return rows


def main():
    faults = []
    page, defaults, readme = controls_page(), default_names(), readme_table()
    if len(page) < 10:
        faults.append(f"the controls page shows only {len(page)} keys: its script was not read")
    for label, key in page.items():
        shown = defaults.get(key)
        if shown is None:
            faults.append(f"{key} ({label}) has no default binding")
        elif label not in readme:
            faults.append(f"the README lacks the controls page's key '{label}' ({shown})")
        elif readme[label] != shown:
            faults.append(f"the README gives '{label}' as '{readme[label]}'; the controls page shows '{shown}'")
    for label in readme:
        if label not in page:
            faults.append(f"the README's key '{label}' is not on the controls page")
    for key in help_page():
        if key not in page.values():
            faults.append(f"the help page's {key} is not on the controls page, so not in the README")
    for f in faults:
        print("readme_keys:", f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
