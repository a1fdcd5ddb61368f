#!/usr/bin/env python3
"""Reads the built Tovi.exe's import table (i686-w64-mingw32-objdump -p): it needs no DLL
but those every Windows has, and imports nothing that writes a log, a console or a file, or
starts another program. What the program can call is what it imports, so this holds for
every path through it, tested or not.

    check_program.py TOVI.exe
"""
import re
import subprocess
import sys

SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",
               "user32.dll", "ws2_32.dll"}
# Debug output, consoles, files, other programs, and the clipboard.
REFUSED = re.compile(r"^(OutputDebugString|WriteConsole|AllocConsole|AttachConsole|CreateFile|WriteFile|"
                     r"fopen|_wfopen|_open|_write|CreateProcess|WinExec|ShellExecuteEx|_spawn|_exec|system$|"
                     r"_popen|SetClipboardData)")
# fprintf and fwrite are left alone: the C runtime's start-up code reports its own failures
# (a bad relocation, a math error) on stderr with fixed texts. The program's sources use no
# printf of any kind (check_sources.py).


def imports(exe):
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], stdout=subprocess.PIPE, text=True,
                          check=True).stdout
    table, dll = {}, None
    for line in dump.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            table[dll] = []
            continue
        m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\w+)\s*$", line)
        if dll and m:
            table[dll].append(m.group(1))
    return table


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    table = imports(argv[1])
    problems = []
    if not table:
        problems.append("no import table found")
    for dll, functions in sorted(table.items()):
        if dll not in SYSTEM_DLLS:
            problems.append(f"imports {dll}, which is not a system DLL")
        for function in functions:
            if REFUSED.match(function):
                problems.append(f"imports {dll}!{function}")
    print("\n".join(problems) or "imports: " + ", ".join(sorted(table)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
