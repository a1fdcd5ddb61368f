#!/usr/bin/env python3
"""Reads every include of the program's sources and checks the directions the layout allows.

Each product folder has a floor. A file may include headers of its own folder and of folders
on lower floors only, so no two folders include each other and nothing points back up.
Portable folders are the lowest floors: they include no Win32 folder and no system header of
Windows or Winsock, which keeps them buildable and testable on the host.

    check_includes.py SOURCE_ROOT     checks the program's sources
    check_includes.py --self-test     checks that each rule catches what it is meant to
"""
import os
import re
import sys
import tempfile

# Lowest floor first. (folder, portable)
FLOORS = [
    ("util", True),
    ("protocol", True),
    ("resources", False),
    ("platform", False),
    ("net", False),
    ("ui", False),
    ("dialogs", False),
    ("app", False),
]
FLOOR = {name: i for i, (name, _) in enumerate(FLOORS)}
PORTABLE = {name for name, portable in FLOORS if portable}
SOURCE_ENDINGS = (".cpp", ".h", ".rc", ".in")
WINDOWS_HEADERS = re.compile(r"^(windows|winsock2?|ws2tcpip|commctrl|richedit|shellapi|windowsx|winuser|"
                             r"wingdi|winreg|winbase|mmsystem|objbase|shlobj|process)\.h$", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def sources(root):
    for folder, _ in FLOORS:
        top = os.path.join(root, folder)
        for here, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield folder, os.path.join(here, name)


def problems(root):
    found = []
    for folder, path in sources(root):
        where = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, (kind, target) in enumerate(((m.group(1), m.group(2)) for m in INCLUDE.finditer(text)), 1):
            if kind == "<":
                if folder in PORTABLE and WINDOWS_HEADERS.match(os.path.basename(target)):
                    found.append(f"{where}: portable code includes the Windows header <{target}>")
                continue
            other = target.split("/", 1)[0] if "/" in target else folder
            if other not in FLOOR:
                continue  # a generated header or one of the build's own
            if other == folder:
                continue
            if folder in PORTABLE and other not in PORTABLE:
                found.append(f"{where}: portable code includes the Win32 header {target}")
            elif FLOOR[other] > FLOOR[folder]:
                found.append(f"{where}: includes {target}, which is on a floor above {folder}/")
    return found


def self_test():
    cases = [
        ("protocol/a.cpp", '#include <windows.h>\n', "Windows header"),
        ("util/a.h", '#include <winsock2.h>\n', "Windows header"),
        ("protocol/a.cpp", '#include "net/session.h"\n', "Win32 header"),
        ("util/a.cpp", '#include "protocol/frame.h"\n', "floor above"),
        ("net/a.cpp", '#include "dialogs/options.h"\n', "floor above"),
        ("dialogs/a.cpp", '#include "app/main_window.h"\n', "floor above"),
        ("ui/a.cpp", '  #  include "dialogs/x.h"\n', "floor above"),
    ]
    sound = [
        ("app/a.cpp", '#include <windows.h>\n#include "dialogs/x.h"\n#include "protocol/frame.h"\n'),
        ("dialogs/a.rc", '#include "resources/resource_ids.h"\n#include "dialogs/a_ids.h"\n'),
        ("protocol/a.cpp", '#include <cstdint>\n#include "util/text.h"\n#include "stored_login_key.h"\n'),
    ]
    failures = 0
    for path, text, expected in cases + [(p, t, None) for p, t in sound]:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(path)))
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
            found = problems(root)
        caught = any(expected in p for p in found) if expected else not found
        if not caught:
            failures += 1
            print(f"FAIL: {path} {text.strip()!r}: expected {expected or 'nothing'}, got {found}")
    print("self-test:", "failed" if failures else "every rule caught its case")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1]
    missing = [f for f, _ in FLOORS if not os.path.isdir(os.path.join(root, f))]
    if missing:
        print("missing folders:", ", ".join(missing))
        return 1
    found = problems(root)
    for p in found:
        print(p)
    print(f"{len(found)} include(s) against the layout")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
