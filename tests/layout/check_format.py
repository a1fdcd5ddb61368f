#!/usr/bin/env python3
"""Checks that the C++ sources are laid out as .clang-format says, so the style the code is
written in and the style the tool would give are one.

    check_format.py SOURCE_ROOT     checks every C++ file of the tree (build output left out)
    check_format.py --self-test     checks that a file off the style is caught
"""
import os
import shutil
import subprocess
import sys
import tempfile

ENDINGS = (".cpp", ".h")
SKIP = {"build", ".git"}


def clang_format():
    for name in ("clang-format", "clang-format-14"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("clang-format is not installed")


def files(root):
    for here, folders, names in os.walk(root):
        folders[:] = sorted(f for f in folders if f not in SKIP and not f.startswith("."))
        for name in sorted(names):
            if name.endswith(ENDINGS):
                yield os.path.join(here, name)


def off_style(root):
    tool = clang_format()
    found = []
    paths = list(files(root))
    for i in range(0, len(paths), 50):
        batch = paths[i:i + 50]
        run = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + batch, cwd=root,
                             capture_output=True, text=True)
        if run.returncode != 0:
            found += sorted({line.split(":", 1)[0] for line in run.stderr.splitlines() if ": error:" in line})
    return [os.path.relpath(p, root) for p in found]


def self_test():
    here = os.path.dirname(os.path.abspath(__file__))
    style = os.path.join(here, "..", "..", ".clang-format")
    with tempfile.TemporaryDirectory() as root:
        shutil.copy(style, os.path.join(root, ".clang-format"))
        with open(os.path.join(root, "good.cpp"), "w") as f:
            f.write("int Add(int a, int b) { return a + b; }\n")
        with open(os.path.join(root, "bad.cpp"), "w") as f:
            f.write("int  Add( int a,int b ){return a+b;}\n")
        found = off_style(root)
    if found != ["bad.cpp"]:
        print("self-test failed: expected only bad.cpp off the style, got", found)
        return 1
    print("self-test: the file off the style was caught, the one in style was not")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    found = off_style(sys.argv[1])
    for path in found:
        print(f"{path}: not as .clang-format lays it out (run clang-format -i on it)")
    print(f"{len(found)} file(s) off the style")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
