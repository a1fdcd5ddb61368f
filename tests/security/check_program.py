#!/usr/bin/env python3
"""Reads the built Tovi.exe's import table (i686-w64-mingw32-objdump -p): it needs no DLL
but those every Windows has, and imports nothing that writes a log or a console, starts
another program, or changes files beyond what the conversation history needs: a file made or
opened (CreateFileW), appended to (WriteFile), and its folders made (CreateDirectoryW). What
the program can call is what it imports, so this holds for every path through it, tested or
not; the sources check (check_sources.py) says which paths those calls are given.

    check_program.py TOVI.exe       checks the program
    check_program.py --self-test    checks that the rules catch what they are meant to
"""
import re
import subprocess
import sys

import rule_command

SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",
               "user32.dll", "winmm.dll", "ws2_32.dll"}
# Debug output, consoles, files, other programs, and the clipboard.
REFUSED = re.compile(r"^(OutputDebugString|WriteConsole|AllocConsole|AttachConsole|CreateFile|WriteFile|"
                     r"CreateDirectory|RemoveDirectory|DeleteFile|MoveFile|CopyFile|ReplaceFile|SetEndOfFile|"
                     r"fopen|_wfopen|_open|_wopen|_write|CreateProcess|WinExec|ShellExecuteEx|_spawn|_exec|"
                     r"system$|_popen|SetClipboardData)")
# The history's file calls: the wide forms only, whose paths the sources check follows.
HISTORY_FILE_CALLS = {"kernel32.dll": {"CreateFileW", "WriteFile", "CreateDirectoryW"}}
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


def problems_of(table):
    problems = []
    if not table:
        problems.append("no import table found")
    for dll, functions in sorted(table.items()):
        if dll not in SYSTEM_DLLS:
            problems.append(f"imports {dll}, which is not a system DLL")
        for function in functions:
            if REFUSED.match(function) and function not in HISTORY_FILE_CALLS.get(dll, ()):
                problems.append(f"imports {dll}!{function}")
    return problems


# (import table, should fail)
SELF_TEST = [
    ({"kernel32.dll": ["CreateFileW", "WriteFile", "CreateDirectoryW", "ReadFile"], "winmm.dll": ["PlaySoundW"]},
     False),
    ({"kernel32.dll": ["CreateFileA"]}, True),
    ({"kernel32.dll": ["DeleteFileW"]}, True),
    ({"kernel32.dll": ["MoveFileExW"]}, True),
    ({"kernel32.dll": ["OutputDebugStringA"]}, True),
    ({"msvcrt.dll": ["_wfopen"]}, True),
    ({"shell32.dll": ["CreateFileW"]}, True),  # the history's calls are kernel32's own
    ({"kernel32.dll": ["CreateProcessW"]}, True),
    ({"evil.dll": ["Anything"]}, True),
]


def self_test():
    wrong = []
    for table, should_fail in SELF_TEST:
        if bool(problems_of(table)) != should_fail:
            wrong.append(f"{'missed' if should_fail else 'refused'}: {table}")
    return wrong


def check(exe):
    table = imports(exe)
    return problems_of(table), "imports: " + ", ".join(sorted(table))


if __name__ == "__main__":
    sys.exit(rule_command.run(sys.argv, __doc__, self_test, check))
