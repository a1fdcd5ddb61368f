#!/usr/bin/env python3
"""Reads the program's sources for the security promises the README makes, rule by rule:
no unbounded copy or formatting call, no format string at all but literal ones, nothing
logged; only build-time constants as commands, library paths and registry keys; texts read
from windows into fixed buffers bounded by those buffers; the password and the login cookie
handed to no window, box or store but the guarded password box and the cipher; the stored
login written only enciphered, with the key only from the build's setting; the only files it
names, the conversation histories, named by a HistoryPath that is built from two numbers and
fixed words alone.

    check_sources.py SOURCE_ROOT      checks the program's sources
    check_sources.py --self-test      checks that every rule catches what it is meant to

A call site a rule cannot judge from its text alone is listed in ALLOWED with the reason it
is sound; a new one fails until someone has looked at it and added it there.
"""
import os
import re
import sys

import rule_command

PRODUCT_FOLDERS = ("util", "protocol", "platform", "net", "ui", "dialogs", "app")

# Copies that stop only at the source's end, formatting without a bound, calls that do not
# always terminate their output, and output nobody would see but a debugger or a log.
UNBOUNDED = {
    "strcpy", "strcat", "wcscpy", "wcscat", "lstrcpy", "lstrcpyA", "lstrcpyW", "lstrcat", "lstrcatA",
    "lstrcatW", "StrCpyA", "StrCpyW", "StrCatA", "StrCatW", "sprintf", "vsprintf", "swprintf", "wsprintf",
    "wsprintfA", "wsprintfW", "wvsprintf", "wvsprintfA", "wvsprintfW", "gets", "strncpy", "strncat",
    "_snprintf", "_vsnprintf", "printf", "fprintf", "vprintf", "vfprintf", "puts", "fputs",
    "OutputDebugStringA", "OutputDebugStringW", "CopyCountedText",
}
# Bounded formatting: allowed with a literal format only.
FORMATTING = {"snprintf": 2, "vsnprintf": 2}
# Calls that run something: every argument that names what runs must be a constant.
COMMANDS = {
    "ShellExecuteA": (1, 2, 3, 4), "ShellExecuteW": (1, 2, 3, 4), "ShellExecute": (1, 2, 3, 4),
    "CreateProcessA": (0, 1), "CreateProcessW": (0, 1), "WinExec": (0,), "system": (0,), "_popen": (0,),
    "popen": (0,), "_spawnl": (1,), "_spawnv": (1,), "_execl": (0,), "_execv": (0,),
}
# Calls that name a file, a library or a registry key.
PATHS = {
    "LoadLibraryA": 0, "LoadLibraryW": 0, "LoadLibraryExA": 0, "LoadLibraryExW": 0, "CreateFileA": 0,
    "CreateFileW": 0, "fopen": 0, "_wfopen": 0, "DeleteFileA": 0, "DeleteFileW": 0, "MoveFileA": 0,
    "MoveFileW": 0, "CopyFileA": 0, "CopyFileW": 0, "CreateDirectoryA": 0, "CreateDirectoryW": 0,
    "RemoveDirectoryA": 0, "RemoveDirectoryW": 0, "SetFileAttributesA": 0, "SetFileAttributesW": 0,
    "SetCurrentDirectoryA": 0, "SetCurrentDirectoryW": 0, "RegCreateKeyExA": 1, "RegOpenKeyExA": 1,
    "RegDeleteKeyA": 1, "RegCreateKeyExW": 1, "RegOpenKeyExW": 1,
}
# The one place that names files from something other than a constant: the history store,
# with the path of a HistoryPath (its Text(), or inside the class its own buffer). How that
# path is built is checked by check_history_path.
HISTORY_HEADER = "ui/history_store.h"
HISTORY_SOURCE = "ui/history_store.cpp"
# Registry value names: literals, or the `name` parameter of the store's own helpers (whose
# callers this same rule checks).
VALUE_NAMES = {"RegSetValueExA": 1, "RegQueryValueExA": 1, "RegDeleteValueA": 1, "RegSetValueExW": 1,
               "RegQueryValueExW": 1, "RegDeleteValueW": 1, "ReadValue": 1, "ReadNumber": 1, "ReadText": 1,
               "ReadSwitch": 1, "WriteNumber": 1, "WriteText": 1, "WriteSwitch": 1}
# The only files that write to the registry, and what they write.
REGISTRY_WRITERS = {
    "ui/settings_store.cpp": "the settings store",
    "ui/run_key.cpp": "the one value outside the settings key: Tovi in Windows' Run key",
}
# The stored login's values, each written only from what its encoder made.
STORED_LOGIN_VALUES = {"login": "EncodeStoredLogin", "loginrest": "EncodeLoginRest"}
# Reads of a text into caller storage: (destination argument, size argument). The wide calls
# count their room in UTF-16 units, not bytes.
TEXT_READS = {"GetDlgItemTextA": (2, 3), "GetWindowTextA": (1, 2), "GetClassNameA": (1, 2),
              "lstrcpynA": (0, 2), "GetDlgItemTextW": (2, 3), "GetWindowTextW": (1, 2), "GetClassNameW": (1, 2),
              "lstrcpynW": (0, 2)}
# Calls that put a text where someone could read it: windows, boxes, lists, the registry.
SHOWN = re.compile(r"\b(SetWindowText[AW]?|SetDlgItemText[AW]?|MessageBox[AW]?|WM_SETTEXT|LVM_SETITEMTEXT[AW]?|"
                   r"LVM_INSERTITEM[AW]?|Shell_NotifyIcon[AW]?|RegSetValueEx[AW]?|AppendMenu[AW]?|"
                   r"CreateWindowEx[AW]?|snprintf|SetAnsiText)\b")
# Where the password and the login cookie may be named at all, and why.
SECRET_HOMES = {
    "PasswordText": {
        "protocol/settings.h": "the in-memory settings",
        "ui/settings_store.cpp": "enciphered into the stored login and deciphered from it",
        "dialogs/options.cpp": "the Options dialog's guarded password box",
        "net/login_connection.cpp": "roasted into the login frame, or digested into the MD5 login",
    },
    "LoginCookie": {
        "protocol/login.h": "the login result",
        "protocol/login.cpp": "read from the login reply",
        "net/session_thread.cpp": "sent in the sign-on frame, then wiped",
    },
}
# The one place each secret may meet a window call: the password into its own guarded box.
SECRET_SHOWN_ALLOWED = {
    ("dialogs/options.cpp", "SetAnsiText(dialog, IDC_OPTIONS_PASSWORD, g_settings.PasswordText)"),
}
ALLOWED = {
    ("dialogs/conversation_input.cpp", "GetWindowTextW(input, text, int(capacity))"):
        "text is a heap block of capacity units, allocated just before",
    ("ui/contact_list.cpp", "lstrcpynW(text, AsWide(record->text), capacity)"):
        "the caller's buffer of capacity units, the function's own parameters",
    ("ui/contact_list.cpp", "lstrcpynW(asked, AsWide(pending.asked), int(capacity))"):
        "the caller's buffer of capacity units, the function's own parameters",
    ("ui/contact_list.cpp", "lstrcpynW(info->item.pszText, AsWide(at.contact->text), info->item.cchTextMax)"):
        "the list control's buffer, of the size it hands over with it",
    ("app/program_entry.cpp", "LoadLibraryW(path)"):
        "the system folder from GetSystemDirectoryW and a constant file name",
    ("ui/settings_store.cpp", "ReadSwitch(key, s.name, s.asText, settings.*s.on)"):
        "the names of kSwitches, a constant table of literal value names",
    ("ui/settings_store.cpp", "WriteSwitch(key, s.name, s.asText, settings.*s.on)"):
        "the names of kSwitches, a constant table of literal value names",
}

CALL = re.compile(r"(?<![\w.>:])(?:std::|::)?([A-Za-z_]\w*)\s*\(")
CONSTANT_NAME = re.compile(r"^k[A-Z]\w*$")
LITERAL = re.compile(r'^(?:u8|L)?"(?:[^"\\]|\\.)*"$')


def strip_comments(text):
    """Comments out, strings and line breaks kept, so line numbers stay right."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text[i] in "\"'":
            quote, j = text[i], i + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def split_arguments(text, start):
    """The arguments of the call whose '(' is at text[start], and the index after its ')'."""
    depth, i, args, current = 0, start, [], []
    while i < len(text):
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            current.append(text[i:j + 1])
            i = j + 1
            continue
        if c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return [a for a in args if a] if args != [""] else [], i + 1
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    return args, i


def calls(text):
    """(name, arguments, call text, line) of every call in the text."""
    for m in CALL.finditer(text):
        name = m.group(1)
        if is_declaration(text, m.start()):
            continue
        args, end = split_arguments(text, m.end() - 1)
        call = re.sub(r"\s+", " ", name + text[m.end() - 1:end])
        yield name, args, call, text.count("\n", 0, m.start()) + 1


NOT_TYPES = {"return", "else", "do", "case", "new", "delete", "throw", "sizeof", "co_return"}
# Words followed by a parenthesis that are no call.
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "alignof", "decltype", "static_assert"}


def is_declaration(text, match_start):
    """The function's own declaration or definition: a type name stands right before it."""
    m = re.search(r"([A-Za-z_]\w*)\s*[*&]*\s*$", text[:match_start])
    return bool(m) and m.group(1) not in NOT_TYPES


def constant_definitions(text):
    """Names defined in the file as a character constant from a literal or a build-time macro."""
    found = set()
    for m in re.finditer(r"constexpr\s+(?:char|wchar_t)\s+(k\w+)\s*\[\s*\]\s*=\s*([^;]+);", text):
        value = m.group(2).strip()
        # A build-time macro, alone or joined to an empty wide literal to make it wide.
        if LITERAL.match(value) or re.match(r'^(?:L""\s*)?TOVI_[A-Z_]+$', value):
            found.add(m.group(1))
    return found


def is_constant(arg, constants):
    arg = arg.strip()
    return arg in ("nullptr", "NULL", "0") or bool(LITERAL.match(arg)) or arg in constants or \
        bool(re.match(r"^MAKEINTRESOURCE[AW]?\(\w+\)$", arg))


def is_history_path(path, arg, code):
    """The history store naming a file by a HistoryPath: `name.Text()` of one declared so, or
    the class's own buffer."""
    if path != HISTORY_SOURCE:
        return False
    m = re.match(r"^(\w+)\.Text\(\)$", arg.strip())
    if m:
        return bool(re.search(rf"\bHistoryPath\s*&?\s*{m.group(1)}\b", code))
    return arg.strip() == "path_"


def same_buffer(destination, size, wide=False):
    """The size argument is the destination's own size: sizeof it for a byte read; for a wide
    read its count of units (std::size of it), since sizeof would say twice the room."""
    size = re.sub(r"^(int|DWORD|UINT|unsigned)\((.*)\)$", r"\2", size.strip())
    m = re.match(r"^std::size\s*\(\s*(.*?)\s*\)$", size) if wide else re.match(r"^sizeof\s*\(?\s*(.*?)\s*\)?$", size)
    return bool(m) and m.group(1) == destination.strip()


def check_file(path, text, problems, constants=frozenset()):
    """Every rule on one source file; `path` is relative to the source root, `constants` the
    character constants the other files define."""
    code = strip_comments(text)
    constants = constant_definitions(code) | constants

    def fail(line, call, why):
        if (path, call) not in ALLOWED:
            problems.append(f"{path}:{line}: {call}: {why}")

    for name, args, call, line in calls(code):
        if name in UNBOUNDED:
            if not (path == "util/text.cpp" and name == "CopyCountedText"):
                fail(line, call, "unbounded copy, formatting or logging")
        elif name in FORMATTING:
            at = FORMATTING[name]
            if len(args) <= at or not LITERAL.match(args[at]):
                fail(line, call, "format string that is not a literal")
        elif name in COMMANDS:
            for at in COMMANDS[name]:
                if at < len(args) and not is_constant(args[at], constants):
                    fail(line, call, f"argument {at + 1} of a command is not a build-time constant")
        elif name in PATHS:
            at = PATHS[name]
            if at < len(args) and not is_constant(args[at], constants) and not is_history_path(path, args[at], code):
                fail(line, call, f"path argument {at + 1} is not a build-time constant")
        elif name in VALUE_NAMES:
            at = VALUE_NAMES[name]
            if at < len(args) and not (is_constant(args[at], constants) or args[at] == "name"):
                fail(line, call, "registry value name that is not a literal")
        elif name in TEXT_READS:
            dest, size = TEXT_READS[name]
            if max(dest, size) < len(args):
                source_is_literal = name == "lstrcpynA" and LITERAL.match(args[1])
                if not source_is_literal and not same_buffer(args[dest], args[size], name.endswith("W")):
                    fail(line, call, "read into a buffer not bounded by that buffer's own size")
        if name.startswith("RegSetValueEx") and path not in REGISTRY_WRITERS:
            fail(line, call, "settings written outside the settings store")

    lines = code.split("\n")
    for secret, homes in SECRET_HOMES.items():
        for number, line in enumerate(lines, 1):
            if not re.search(rf"\b{secret}\b", line):
                continue
            if path not in homes:
                problems.append(f"{path}:{number}: {secret} used outside the places that may hold it")
            if SHOWN.search(line) and not any(p == path and c in re.sub(r"\s+", " ", line)
                                               for p, c in SECRET_SHOWN_ALLOWED):
                problems.append(f"{path}:{number}: {secret} handed to a window, box, list or the registry")

    # The stored login and its rest: each written from its encoder's output, in one function.
    for value, encoder in STORED_LOGIN_VALUES.items():
        for m in re.finditer(rf'RegSetValueExA\s*\(\s*\w+\s*,\s*"{value}"\s*,[^;]*?\b(\w+)\s*,\s*sizeof', code):
            body = code[:m.start()]
            function = body[body.rfind("\n}") + 1:]
            if not re.search(rf"{encoder}\s*\([^;]*\b{m.group(1)}\s*\)", function):
                problems.append(f"{path}: the stored {value} is written from something the cipher did not produce")

    if "TOVI_STORED_LOGIN_KEY_WORDS" in code and path not in ("util/cipher.cpp", "util/stored_login_key.h.in"):
        problems.append(f"{path}: the stored-login key used outside the cipher")
    if re.search(r'#include\s+"stored_login_key\.h"', code) and path != "util/cipher.cpp":
        problems.append(f"{path}: the stored-login key's header included outside the cipher")


def definitions(code, qualified):
    """(parameters, body, start) of every definition of the function `qualified` in the code."""
    for m in re.finditer(rf"\b{re.escape(qualified)}\s*\(", code):
        params, end = split_arguments(code, m.end() - 1)
        rest = code[end:]
        opening = re.match(r"\s*(?:const\s*)?(?::[^{;]*)?\{", rest)
        if not opening:
            continue  # a call or a declaration
        start = end + opening.end() - 1
        depth, i = 0, start
        while i < len(code):
            depth += {"{": 1, "}": -1}.get(code[i], 0)
            if depth == 0:
                break
            i += 1
        yield params, code[start:i + 1], start


def check_history_path(sources, problems):
    """A history file is named by a HistoryPath, and a HistoryPath is made from two numbers: the
    application-data folder, fixed words, and the numbers in decimal, nothing else."""
    header = strip_comments(sources.get(HISTORY_HEADER, ""))
    source = strip_comments(sources.get(HISTORY_SOURCE, ""))
    if not header and not source:
        return
    constants = constant_definitions(source) | constant_definitions(header)

    def fail(where, why):
        problems.append(f"{where}: {why}")

    for m in re.finditer(r"\bHistoryPath\s*\(([^()]*)\)", header):
        params = m.group(1).strip()
        if not params or re.fullmatch(r"const\s+HistoryPath\s*&", params):
            continue
        for param in params.split(","):
            if not re.fullmatch(r"\s*uint32_t\s+\w+\s*", param):
                fail(HISTORY_HEADER, f"a HistoryPath is made from {param.strip()!r}, not only from numbers")
    built = list(definitions(source, "HistoryPath::HistoryPath"))
    if not built:
        fail(HISTORY_SOURCE, "no HistoryPath constructor to check")
    members = []
    for params, body, start in built:
        numbers = set()
        for param in params:
            m = re.fullmatch(r"uint32_t\s+(\w+)", param.strip())
            if not m:
                fail(HISTORY_SOURCE, f"a HistoryPath is made from {param!r}, not only from numbers")
            else:
                numbers.add(m.group(1))
        for name, args, call, _ in calls(body):
            if name in KEYWORDS:
                continue
            if name == "SHGetFolderPathW" and len(args) > 1 and args[1] == "CSIDL_APPDATA":
                continue
            if name == "AppendWord" and len(args) == 1 and args[0] in constants:
                continue
            if name == "AppendDecimal" and len(args) == 1 and args[0] in numbers:
                continue
            fail(HISTORY_SOURCE, f"the history path is built with {call}")
        members.append((start, start + len(body)))
    constructors = list(members)
    for name, needs in (("AppendDecimal", r"uint32_t\s+\w+"), ("AppendWord", r"const\s+wchar_t\s*\*\s*\w+")):
        for params, body, start in definitions(source, f"HistoryPath::{name}"):
            if len(params) != 1 or not re.fullmatch(needs, params[0].strip()):
                fail(HISTORY_SOURCE, f"HistoryPath::{name} takes {params}")
            members.append((start, start + len(body)))
    for params, body, start in definitions(source, "HistoryPath::MakeFolders"):
        members.append((start, start + len(body)))
    for m in re.finditer(r"(?<![\w:])(AppendWord|AppendDecimal)\s*\(", source):
        if not any(a <= m.start() < b for a, b in constructors) and not is_declaration(source, m.start()):
            fail(f"{HISTORY_SOURCE}:{source.count(chr(10), 0, m.start()) + 1}",
                 f"{m.group(1)} called outside the HistoryPath constructor, where its words are not checked")
    for m in re.finditer(r"\bpath_\b", source):
        if not any(a <= m.start() < b for a, b in members):
            fail(f"{HISTORY_SOURCE}:{source.count(chr(10), 0, m.start()) + 1}",
                 "the history path's buffer used outside HistoryPath's own members")


def check_key_setting(root, sources, problems):
    """The key comes from the build's setting: its default words appear in no source file."""
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        m = re.search(r'set\(TOVI_STORED_LOGIN_KEY\s+"([0-9A-Fa-f]{32})"\s+CACHE', f.read())
    if not m:
        problems.append("CMakeLists.txt: no TOVI_STORED_LOGIN_KEY cache setting")
        return
    words = [m.group(1)[i:i + 8].lower() for i in range(0, 32, 8)]
    for path, text in sources.items():
        for word in words:
            if word in text.lower():
                problems.append(f"{path}: holds the stored-login key's word {word}: the key belongs to the build setting")


def check_password_box(root, sources, problems):
    with open(os.path.join(root, "dialogs", "options.rc")) as f:
        rc = f.read()
    control = re.search(r"CONTROL\s+\"[^\"]*\"\s*,\s*IDC_OPTIONS_PASSWORD\s*,[^\n]*\n?[^\n]*", rc)
    if not control or "ES_PASSWORD" not in control.group(0):
        problems.append("dialogs/options.rc: the password box is not an ES_PASSWORD edit")
    options = strip_comments(sources.get("dialogs/options.cpp", ""))
    if not re.search(r"GetDlgItem\s*\(\s*\w+\s*,\s*IDC_OPTIONS_PASSWORD\s*\)", options) or \
            not re.search(r"SetWindowLongPtr[AW]\s*\([^;]*GWLP_WNDPROC", options):
        problems.append("dialogs/options.cpp: the password box is not guarded against reads from other programs")


def read_sources(root):
    sources = {}
    for folder in PRODUCT_FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h", ".in")):
                    full = os.path.join(base, name)
                    with open(full, encoding="utf-8") as f:
                        sources[os.path.relpath(full, root)] = f.read()
    return sources


def check_tree(root):
    sources = read_sources(root)
    problems = []
    constants = set()
    for text in sources.values():
        constants |= constant_definitions(strip_comments(text))
    for path, text in sorted(sources.items()):
        check_file(path, text, problems, frozenset(constants))
    check_key_setting(root, sources, problems)
    check_password_box(root, sources, problems)
    check_history_path(sources, problems)
    return problems


# Each rule against code it must refuse and code it must let through.
SELF_TEST = [
    # (file, code, should fail)
    ("app/x.cpp", "void F(char* d, const char* s) { strcpy(d, s); }", True),
    ("app/x.cpp", "void F(char* d, const char* s) { std::strcat(d, s); }", True),
    ("app/x.cpp", 'void F(char* d, int n) { wsprintfA(d, "%d", n); }', True),
    ("app/x.cpp", "void F(char* d, const char* s) { lstrcpyA(d, s); }", True),
    ("app/x.cpp", 'void F(const char* s) { OutputDebugStringA(s); }', True),
    ("protocol/x.cpp", "void F(char* d, const uint8_t* s) { CopyCountedText(d, s); }", True),
    ("app/x.cpp", "void F(char* d, const char* fmt) { snprintf(d, 8, fmt, 1); }", True),
    ("app/x.cpp", 'void F(char* d) { snprintf(d, 8, "%d", 1); }', False),
    ("app/x.cpp", "void F(const char* url) { ShellExecuteA(nullptr, nullptr, url, nullptr, nullptr, 1); }", True),
    ("app/x.cpp", 'constexpr char kPage[] = TOVI_HOME_PAGE;\n'
                    'void F() { ShellExecuteA(nullptr, nullptr, kPage, nullptr, nullptr, 1); }', False),
    ("app/x.cpp", 'constexpr char kPage[] = "https://a/";\n'
                    'void F(char* p) { ShellExecuteA(nullptr, nullptr, kPage, p, nullptr, 1); }', True),
    ("app/x.cpp", "void F(char* c) { CreateProcessA(nullptr, c, 0, 0, 0, 0, 0, 0, 0, 0); }", True),
    ("app/x.cpp", "void F(const char* n) { LoadLibraryA(n); }", True),
    ("app/x.cpp", 'void F() { LoadLibraryA("x.dll"); }', False),
    ("app/x.cpp", "void F(const char* n, HKEY* k) { RegOpenKeyExA(HKEY_CURRENT_USER, n, 0, 1, k); }", True),
    ("ui/settings_store.cpp", "void F(HKEY k, const char* v) { RegQueryValueExA(k, v, 0, 0, 0, 0); }", True),
    ("ui/settings_store.cpp", 'void F(HKEY k) { ReadNumber(k, "port", g); }', False),
    ("dialogs/x.cpp", "void F(HWND w) { char t[8]; GetDlgItemTextA(w, 1, t, 64); }", True),
    ("dialogs/x.cpp", "void F(HWND w) { char t[8]; GetDlgItemTextA(w, 1, t, sizeof t); }", False),
    ("dialogs/x.cpp", "void F(HWND w, char* t, int n) { GetWindowTextA(w, t, n); }", True),
    ("dialogs/x.cpp", "void F(HWND w) { wchar_t t[8]; GetDlgItemTextW(w, 1, t, sizeof t); }", True),
    ("dialogs/x.cpp", "void F(HWND w) { wchar_t t[8]; GetDlgItemTextW(w, 1, t, int(std::size(t))); }", False),
    ("dialogs/x.cpp", "void F(HWND w) { wchar_t t[8], u[64]; GetWindowTextW(w, t, int(std::size(u))); }", True),
    ("dialogs/x.cpp", "void F(HWND w) { wchar_t t[8]; GetWindowTextW(w, t, 64); }", True),
    ("app/x.cpp", 'constexpr wchar_t kPage[] = L"" TOVI_HOME_PAGE;\n'
                    'void F() { ShellExecuteW(nullptr, nullptr, kPage, nullptr, nullptr, 1); }', False),
    ("dialogs/options.cpp", "void F(HWND d) { SetAnsiText(d, IDC_OPTIONS_UIN, g_settings.PasswordText); }", True),
    ("dialogs/x.cpp", "void F(HWND w) { SetWindowTextA(w, g_settings.PasswordText); }", True),
    ("dialogs/options.cpp", "void F(HWND w) { MessageBoxA(w, g_settings.PasswordText, \"Tovi\", 0); }", True),
    ("dialogs/options.cpp", "void F(HWND dialog) { SetAnsiText(dialog, IDC_OPTIONS_PASSWORD, "
                            "g_settings.PasswordText); }", False),
    ("net/x.cpp", "void F(LoginResult& r) { Show(r.LoginCookie.bytes); }", True),
    ("net/session_thread.cpp", "void F(Settings& s) { Build(s.PasswordText); }", True),
    ("app/x.cpp", 'void F(HKEY k, const BYTE* b) { RegSetValueExA(k, "login", 0, 3, b, sizeof b); }', True),
    ("ui/settings_store.cpp", "void W(HKEY key, const Settings& s) {\n  uint8_t stored[24];\n"
                                 '  RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);\n}', True),
    ("ui/settings_store.cpp", "void W(HKEY key, const Settings& s) {\n  uint8_t stored[24];\n"
                                 "  EncodeStoredLogin(s.OwnUinText, s.PasswordText, stored);\n"
                                 '  RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);\n}', False),
    ("ui/settings_store.cpp", "void W(HKEY key, const Settings& s, const uint8_t* stored) {\n  uint8_t rest[16];\n"
                                 '  RegSetValueExA(key, "loginrest", 0, REG_BINARY, rest, sizeof rest);\n}', True),
    ("ui/settings_store.cpp", "void W(HKEY key, const Settings& s, const uint8_t* stored) {\n  uint8_t rest[16];\n"
                                 "  EncodeLoginRest(s.PasswordText, stored, rest);\n"
                                 '  RegSetValueExA(key, "loginrest", 0, REG_BINARY, rest, sizeof rest);\n}', False),
    ("ui/run_key.cpp", 'void F(HKEY k, const BYTE* b) { RegSetValueExW(k, L"Tovi", 0, 1, b, 4); }', False),
    ("ui/run_key.cpp", "void F(HKEY k, const wchar_t* n, const BYTE* b) { RegSetValueExW(k, n, 0, 1, b, 4); }", True),
    ("ui/x.cpp", 'void F(HKEY k, const BYTE* b) { RegSetValueExW(k, L"Tovi", 0, 1, b, 4); }', True),
    ("ui/run_key.cpp", 'constexpr wchar_t kRun[] = L"Software\\\\Run";\n'
                       "void F(HKEY* k) { RegOpenKeyExW(HKEY_CURRENT_USER, kRun, 0, 1, k); }", False),
    ("ui/run_key.cpp", "void F(const wchar_t* path, HKEY* k) { RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, 1, k); }", True),
    ("app/x.cpp", "const uint32_t k[4] = {TOVI_STORED_LOGIN_KEY_WORDS};", True),
    ("app/x.cpp", "// strcpy(d, s) in a comment is no call\nvoid F() {}", False),
    ("util/x.h", "void CopyCountedText(char* destination, const uint8_t* counted);", False),
    ("app/x.cpp", "int F(char* d, const char* s) { return strcpy(d, s) != 0; }", True),
    ("ui/history_store.cpp", "HANDLE F(const wchar_t* name) { return CreateFileW(name, 0, 0, nullptr, 3, 0, "
                             "nullptr); }", True),
    ("ui/history_store.cpp", "HANDLE F(uint32_t a, uint32_t b) { HistoryPath path(a, b);\n"
                             "  return CreateFileW(path.Text(), 0, 0, nullptr, 3, 0, nullptr); }", False),
    ("ui/history_store.cpp", "HANDLE F(const Contact& c) { return CreateFileW(c.Text(), 0, 0, nullptr, 3, 0, "
                             "nullptr); }", True),
    ("dialogs/x.cpp", "HANDLE F(uint32_t a, uint32_t b) { HistoryPath path(a, b);\n"
                      "  return CreateFileW(path.Text(), 0, 0, nullptr, 3, 0, nullptr); }", True),
    ("dialogs/x.cpp", "void F(const wchar_t* folder) { CreateDirectoryW(folder, nullptr); }", True),
    ("dialogs/x.cpp", "void F(const wchar_t* file) { DeleteFileW(file); }", True),
]

# The history path's rule on a small store: (what is changed from the sound one, header,
# source, should fail).
HISTORY_HEADER_SOUND = "class HistoryPath {\n public:\n  HistoryPath(uint32_t ownUin, uint32_t contactUin);\n" \
                       "  HistoryPath(const HistoryPath&) = delete;\n};\n"
HISTORY_SOURCE_SOUND = """constexpr wchar_t kTovi[] = L"\\\\Tovi";
HistoryPath::HistoryPath(uint32_t ownUin, uint32_t contactUin) {
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path_) != S_OK) return;
  AppendWord(kTovi);
  AppendDecimal(ownUin);
  AppendDecimal(contactUin);
}
void HistoryPath::AppendWord(const wchar_t* word) { path_[0] = *word; }
void HistoryPath::AppendDecimal(uint32_t value) { path_[0] = wchar_t(value); }
"""
HISTORY_SELF_TEST = [
    ("nothing", HISTORY_HEADER_SOUND, HISTORY_SOURCE_SOUND, False),
    ("a text among the header's parameters", HISTORY_HEADER_SOUND.replace("uint32_t contactUin", "const wchar_t* nick"),
     HISTORY_SOURCE_SOUND, True),
    ("a text among the constructor's parameters", HISTORY_HEADER_SOUND,
     HISTORY_SOURCE_SOUND.replace("uint32_t contactUin)", "const char16_t* nick)"), True),
    ("a word that is no constant", HISTORY_HEADER_SOUND, HISTORY_SOURCE_SOUND.replace("AppendWord(kTovi)", "AppendWord(g_nick)"),
     True),
    ("a number from a text", HISTORY_HEADER_SOUND,
     HISTORY_SOURCE_SOUND.replace("AppendDecimal(contactUin)", "AppendDecimal(ParseDecimal(g_text))"), True),
    ("another folder", HISTORY_HEADER_SOUND, HISTORY_SOURCE_SOUND.replace("CSIDL_APPDATA", "g_folder"), True),
    ("another call", HISTORY_HEADER_SOUND, HISTORY_SOURCE_SOUND.replace("AppendWord(kTovi);", "CopyText(path_, g_nick);"),
     True),
    ("the buffer written from outside", HISTORY_HEADER_SOUND,
     HISTORY_SOURCE_SOUND + "void Rename(HistoryPath& p) { p.path_[3] = 0; }\n", True),
    ("a word added from outside", HISTORY_HEADER_SOUND,
     HISTORY_SOURCE_SOUND + "void Rename(HistoryPath& p) { p.AppendWord(g_nick); }\n", True),
    ("a helper taking a text", HISTORY_HEADER_SOUND,
     HISTORY_SOURCE_SOUND.replace("AppendDecimal(uint32_t value)", "AppendDecimal(const char* value)"), True),
]


def self_test():
    wrong = []
    for path, code, should_fail in SELF_TEST:
        problems = []
        check_file(path, code, problems)
        if bool(problems) != should_fail:
            wrong.append(f"{'missed' if should_fail else 'refused'}: {path}: {code!r} {problems}")
    for change, header, source, should_fail in HISTORY_SELF_TEST:
        problems = []
        check_history_path({HISTORY_HEADER: header, HISTORY_SOURCE: source}, problems)
        if bool(problems) != should_fail:
            wrong.append(f"{'missed' if should_fail else 'refused'}: the history path with {change}: {problems}")
    return wrong


if __name__ == "__main__":
    sys.exit(rule_command.run(sys.argv, __doc__, self_test, lambda root: (check_tree(root), "no problems found")))
