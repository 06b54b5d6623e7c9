#!/usr/bin/env python3
"""The checks of the library layers on small fixtures: the configure's cycle check
(korvad_check_library_layers in cmake/korvad.cmake) and scripts/library-layers' symbol, member,
folder, include and cast checks.

    library_layers_test.py <cmake> <c++ compiler>
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "library-layers")

# name, libraries as (name, DEPS, PRIVATE_DEPS), the cycle the configure must name or the refusal
# it must give (None: the configure passes)
CYCLES = [
    ("a chain", [("a", "b", ""), ("b", "c", ""), ("c", "", "")], None),
    ("two link each other", [("a", "b", ""), ("b", "a", "")], "a -> b -> a"),
    ("a private link closes the cycle", [("a", "b", ""), ("b", "", "a")], "a -> b -> a"),
    # d stands on the cycle without being part of it: it is not named
    ("a link to a library that does not exist", [("a", "korvad_gone", "")],
     "a links korvad_gone, which is no library of the project"),
    ("a longer cycle under another library", [("d", "a", ""), ("a", "b", ""), ("b", "c", ""),
                                              ("c", "a", "")], "a -> b -> c -> a"),
]

# name, {library: (source, links)}, expected exit code, text the report must hold
SYMBOLS = [
    ("the user links the owner",
     {"a": ("int b(); int a() { return b(); }", "b"), "b": ("int b() { return 1; }", "")}, 0, ""),
    ("the user does not link the owner",
     {"a": ("int b(); int a() { return b(); }", ""), "b": ("int b() { return 1; }", "")}, 1,
     "a uses 1 symbol(s) of b, which it does not link"),
    ("the owner is reached through another library",
     {"a": ("int c(); int a() { return c(); }", "b"), "b": ("int b() { return 2; }", "c"),
      "c": ("int c() { return 3; }", "")}, 0, ""),
    ("a symbol no library defines comes from the system",
     {"a": ("#include <cstdlib>\nint a() { return std::atoi(\"1\"); }", "")}, 0, ""),
    ("the lower library calls up without linking",
     {"a": ("int a() { return 1; }", "b"), "b": ("int a(); int b() { return a(); }", "")}, 1,
     "b uses 1 symbol(s) of a"),
]

# name, {library: ({path from the root: text}, links)}, expected exit code, text the report must
# hold. Every .cpp is compiled into its library; headers only lie in the tree.
TREES = [
    ("each library in its folder, includes downward",
     {"lo": ({"lo/lo.h": "int lo();", "lo/lo.cpp": '#include "lo/lo.h"\nint lo() { return 1; }'}, ""),
      "hi": ({"hi/hi.cpp": '#include "lo/lo.h"\nint hi() { return lo(); }',
              "hi/sub/hi2.cpp": "int hi2() { return 2; }"}, "lo")}, 0, ""),
    ("a header of a library the includer does not link",
     {"lo": ({"lo/lo.cpp": '#include "hi/hi.h"\nint lo() { return 1; }'}, ""),
      "hi": ({"hi/hi.h": "int hi();", "hi/hi.cpp": "int hi() { return 2; }"}, "lo")}, 1,
     "lo -> hi:"),
    ("a header including upward is found too",
     {"lo": ({"lo/lo.h": '#include "hi/hi.h"', "lo/lo.cpp": "int lo() { return 1; }"}, ""),
      "hi": ({"hi/hi.h": "int hi();", "hi/hi.cpp": "int hi() { return 2; }"}, "lo")}, 1,
     "lo/lo.h: hi/hi.h"),
    ("a cast to a class of a linked library",
     {"lo": ({"lo/lo.h": "struct zCLo { virtual ~zCLo(); };",
              "lo/lo.cpp": '#include "lo/lo.h"\nzCLo::~zCLo() {}'}, ""),
      "hi": ({"hi/hi.cpp": '#include "lo/lo.h"\n#include <typeinfo>\n'
                           "bool hi(void* p) { return static_cast<zCLo*>(p) && typeid(zCLo).name(); }"},
             "lo")}, 0, ""),
    # the sanitizer build's static_cast asks for the type information of the class cast to
    ("a cast to a class of a library the caster does not link",
     {"lo": ({"lo/lo.cpp": '#include "hi/hi.h"\nbool lo(zCObj* o) { return static_cast<zCHi*>(o) != 0; }'}, ""),
      "hi": ({"hi/hi.h": "struct zCObj { virtual ~zCObj() {} };\nstruct zCHi : zCObj {};",
              "hi/hi.cpp": "int hi() { return 2; }"}, "lo")}, 1,
     "lo/lo.cpp: static_cast<zCHi*"),
    ("one folder, two libraries",
     {"a": ({"x/a.cpp": "int a() { return 1; }"}, ""), "b": ({"x/b.cpp": "int b() { return 2; }"}, "a")},
     1, "folder x holds sources of 2 libraries: a, b"),
    ("one library, two sibling folders",
     {"a": ({"x/a.cpp": "int a() { return 1; }", "y/a2.cpp": "int a2() { return 2; }"}, "")}, 1,
     "a has sources in x and beside it in y"),
    ("a class with members in two libraries",
     {"a": ({"a/a.cpp": "struct zCThing { int f(); int g(); };\nint zCThing::f() { return 1; }"}, ""),
      "b": ({"b/b.cpp": "struct zCThing { int f(); int g(); };\nint zCThing::g() { return 2; }"}, "a")},
     1, "class zCThing has member functions in a (1), b (1)"),
]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def check_cycles(cmake, cxx, work):
    faults = []
    for name, libs, cycle in CYCLES:
        src = os.path.join(work, "cycle-" + str(CYCLES.index((name, libs, cycle))))
        os.makedirs(src)
        with open(os.path.join(src, "empty.cpp"), "w") as f:
            f.write("")
        lines = ["cmake_minimum_required(VERSION 3.25)", "project(layers LANGUAGES CXX)",
                 f"include({ROOT}/cmake/korvad.cmake)"]
        for lib, deps, private in libs:
            line = f"korvad_library({lib} SOURCES empty.cpp"
            if deps:
                line += f" DEPS {deps}"
            if private:
                line += f" PRIVATE_DEPS {private}"
            lines.append(line + ")")
        lines.append("korvad_check_library_layers()")
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        out = run([cmake, "-S", src, "-B", os.path.join(src, "build"),
                   f"-DCMAKE_CXX_COMPILER={cxx}"])
        text = " ".join((out.stdout + out.stderr).split())
        if cycle is None:
            links = os.path.join(src, "build", "library-links.txt")
            if out.returncode != 0 or not os.path.exists(links):
                faults.append(f"{name}: the configure failed:\n{out.stderr}")
        elif out.returncode == 0:
            faults.append(f"{name}: the configure passed over the cycle {cycle}")
        elif f"cycle: {cycle}" not in text and cycle not in text:
            faults.append(f"{name}: the message does not name {cycle}:\n{out.stderr}")
    return faults


def check_symbols(cxx, work):
    faults = []
    for i, (name, libs, code, want) in enumerate(SYMBOLS):
        case = os.path.join(work, f"symbols-{i}")
        os.makedirs(case)
        table = []
        for lib, (source, links) in libs.items():
            cpp, obj, archive = (os.path.join(case, lib + ext) for ext in (".cpp", ".o", ".a"))
            with open(cpp, "w") as f:
                f.write(source + "\n")
            for cmd in ([cxx, "-c", cpp, "-o", obj], ["ar", "rcs", archive, obj]):
                built = run(cmd)
                if built.returncode != 0:
                    return [f"{name}: {' '.join(cmd)}: {built.stderr}"]
            table.append(" ".join([lib, archive] + links.split()))
        listing = os.path.join(case, "library-links.txt")
        with open(listing, "w") as f:
            f.write("\n".join(table) + "\n")
        out = run([sys.executable, SCRIPT, listing])
        if out.returncode != code or want not in out.stdout:
            faults.append(f"{name}: exit {out.returncode} (want {code}):\n{out.stdout}{out.stderr}")
    return faults


def check_trees(cxx, work):
    faults = []
    for i, (name, libs, code, want) in enumerate(TREES):
        root = os.path.join(work, f"tree-{i}")
        links, sources = [], []
        for files, _ in libs.values():
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text + "\n")
        for lib, (files, deps) in libs.items():
            objs = []
            for path in files:
                if path.endswith(".cpp"):
                    obj = os.path.join(root, path[:-4] + ".o")
                    built = run([cxx, "-c", "-I", root, os.path.join(root, path), "-o", obj])
                    if built.returncode != 0:
                        return [f"{name}: {path}: {built.stderr}"]
                    objs.append(obj)
            archive = os.path.join(root, f"lib{lib}.a")
            built = run(["ar", "rcs", archive] + objs)
            if built.returncode != 0:
                return [f"{name}: ar: {built.stderr}"]
            links.append(" ".join([lib, archive] + deps.split()))
            sources.append(" ".join([lib] + [p for p in files if p.endswith(".cpp")]))
        listing, listed = os.path.join(root, "library-links.txt"), os.path.join(root, "library-sources.txt")
        for path, lines in ((listing, links), (listed, sources)):
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
        out = run([sys.executable, SCRIPT, "--strict", listing, listed, root])
        if out.returncode != code or want not in out.stdout:
            faults.append(f"{name}: exit {out.returncode} (want {code}):\n{out.stdout}{out.stderr}")
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    cmake, cxx = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        faults = check_cycles(cmake, cxx, work) + check_symbols(cxx, work) + check_trees(cxx, work)
        # an empty listing is refused, not read as "no faults"
        empty = os.path.join(work, "empty.txt")
        open(empty, "w").close()
        if run([sys.executable, SCRIPT, empty]).returncode != 2:
            faults.append("an empty listing was not refused")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(CYCLES)} link graphs, {len(SYMBOLS)} symbol fixtures and {len(TREES)} trees as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
