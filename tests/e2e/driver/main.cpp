// The end-to-end tests' window driver: a console program running in the same Wine prefix as
// the Tovi.exe under test. It reads one command per line on stdin (fields separated by tabs)
// and answers each with one JSON line on stdout. It starts and ends Tovi, presets its
// settings, and reads what its windows show; the mouse and keyboard input comes from the
// test itself, as real X events.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/driver/preset.h"
#include "tests/e2e/driver/remote_list.h"
#include "tests/e2e/driver/reply.h"
#include "tests/e2e/driver/windows_info.h"

namespace {

using Arguments = std::vector<std::string>;

// Empty fields are kept: "a", tab, tab, "b" gives three fields, the middle one empty. Even an
// empty line yields one field, so the result always has an element 0, which Run reads without a
// check.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    // A tab at the very end leaves start equal to the line's length; substr accepts that and gives
    // the last, empty field.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// Base 0 lets a field be decimal or "0x10" (16), while a leading zero means octal, so "010" is 8.
// The fallback stands in for an absent or empty field; text that does not begin with a number
// gives 0 instead.
long long Number(const Arguments& a, size_t i, long long fallback = 0) {
  return i < a.size() && !a[i].empty() ? std::strtoll(a[i].c_str(), nullptr, 0) : fallback;
}

// Window handles travel as plain numbers in both directions. A missing field gives a null handle.
HWND Window(const Arguments& a, size_t i) { return reinterpret_cast<HWND>(LONG_PTR(Number(a, i))); }

std::string Failure(const std::string& error) {
  return Reply().Bool("ok", false).Text("error", error).Json();
}

// Puts the reply's fields after "ok" inside one object; the comma goes in only when there are
// fields, so a bare Success() gives {"ok":true}.
std::string Success(const Reply& r = Reply()) {
  return "{\"ok\":true" + (r.Body().empty() ? "" : "," + r.Body()) + "}";
}

// What the two enumeration callbacks share through their LPARAM. Only CollectTopLevel looks at
// pid, where 0 means the windows of every process.
struct WindowList {
  DWORD pid;
  std::vector<std::string> items;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
  WindowList& list = *reinterpret_cast<WindowList*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (list.pid == 0 || pid == list.pid) list.items.push_back(DescribeWindow(window).Json());
  // TRUE keeps the enumeration going; FALSE would end it at this window.
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  reinterpret_cast<WindowList*>(context)->items.push_back(DescribeWindow(window).Json());
  return TRUE;
}

std::string Start(const Arguments& a) {
  if (a.size() < 2) return Failure("start needs a program");
  // The program is quoted because CreateProcessA gets no separate application name and takes it
  // from the start of this line; a path with spaces would be cut otherwise. The later fields are
  // appended unquoted, so one containing spaces reaches the program as several arguments.
  std::string command = "\"" + a[1] + "\"";
  for (size_t i = 2; i < a.size(); ++i) command += " " + a[i];
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return Failure("CreateProcess failed: " + std::to_string(GetLastError()));
  // Gives the program up to 10 seconds to reach its message loop before the test goes on. The
  // result is not looked at, so the pid is answered even after a timeout.
  WaitForInputIdle(process.hProcess, 10000);
  CloseHandle(process.hThread);
  // Closing the handles does not end the program; alive and kill open it again by its pid.
  CloseHandle(process.hProcess);
  return Success(Reply().Number("pid", process.dwProcessId));
}

// A pid that cannot be opened counts as not running, and the reply then has no exit_code. A
// process that has ended can still be opened while someone holds a handle to it, hence the look at
// the exit code as well.
std::string Alive(const Arguments& a) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, DWORD(Number(a, 1)));
  if (!process) return Success(Reply().Bool("running", false));
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return Success(Reply().Bool("running", code == STILL_ACTIVE).Number("exit_code", code));
}

std::string Kill(const Arguments& a) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(Number(a, 1)));
  if (!process) return Success(Reply().Bool("killed", false));
  const bool killed = TerminateProcess(process, 1);
  // TerminateProcess only starts the ending, so this waits up to 5 seconds for the process to be
  // gone before answering. "killed" tells whether the request was accepted, not how the wait
  // ended.
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
  return Success(Reply().Bool("killed", killed));
}

// Field 1 is a process id for top-level windows but a parent window's handle for children.
// EnumChildWindows also visits the children of children, so the answer is a flat list of all
// descendants.
std::string Windows(const Arguments& a, bool children) {
  WindowList list = {DWORD(Number(a, 1)), {}};
  if (children)
    EnumChildWindows(Window(a, 1), CollectChild, reinterpret_cast<LPARAM>(&list));
  else
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&list));
  return Success(Reply().Raw("windows", JsonArray(list.items.data(), list.items.size())));
}

std::string Info(const Arguments& a) {
  HWND window = Window(a, 1);
  // A window that is gone is a successful answer with "exists" false, so a test can ask repeatedly
  // until a window closes.
  if (!IsWindow(window)) return Success(Reply().Bool("exists", false));
  return Success(DescribeWindow(window).Bool("exists", true));
}

// Bytes as lower-case hexadecimal pairs.
std::string HexText(const void* bytes, size_t size) {
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    char two[3];
    // Read as unsigned char, since a negative char would widen to more than two digits; byte 0xE9
    // gives "e9".
    std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(bytes)[i]);
    hex += two;
  }
  return hex;
}

// Bytes given as hexadecimal pairs (what the tests write UTF-8 texts as, so a command line
// stays ASCII); empty when the field is not hexadecimal.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Takes two digits at a time, so "c3a9" becomes the bytes C3 and A9; a single digit left at the
  // end is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string two = hex.substr(i, 2);
    const long value = std::strtol(two.c_str(), &end, 16);
    // strtol stops at the first character it cannot use: for "4g" end points at the "g", and the
    // whole text is given up, not just this pair.
    if (*end != 0) return {};
    bytes += char(value);
  }
  return bytes;
}

// The clipboard of the prefix's desktop, as a user's other program would leave it: a UTF-8
// text (in hexadecimal) put there as CF_UNICODETEXT, or what is there read back.
std::string SetClipboard(const Arguments& a) {
  const std::string utf8 = FromHex(a.size() > 1 ? a[1] : "");
  // This first call only measures. As the length is passed explicitly, the count leaves out the
  // terminator, so one unit is added to the block and set by hand: "c3a9" is one unit in a block
  // of two.
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (size_t(units) + 1) * sizeof(wchar_t));
  if (!block) return Failure("no memory");
  auto* text = static_cast<wchar_t*>(GlobalLock(block));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text, units);
  text[units] = 0;
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return Failure("cannot open the clipboard");
  }
  EmptyClipboard();
  const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  // Once SetClipboardData succeeds the system owns the block, and freeing it here would take it
  // from the clipboard; it is still ours only on failure.
  if (!set) GlobalFree(block);
  return set ? Success() : Failure("SetClipboardData failed");
}

std::string GetClipboard() {
  if (!OpenClipboard(nullptr)) return Failure("cannot open the clipboard");
  // Stays empty when the clipboard has no Unicode text, which is answered as success.
  std::wstring text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(block))) {
      // Copied while the clipboard is open and the block locked, because the block belongs to the
      // clipboard and may go once it is closed.
      text = units;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return Success(Reply().Text("text", text));
}

std::string Rows(const Arguments& a) {
  std::vector<RemoteRow> rows;
  if (!ReadRemoteRows(Window(a, 1), int(Number(a, 2, 1)), Number(a, 3) != 0, rows))
    return Failure("cannot read the list");
  std::vector<std::string> items;
  for (const RemoteRow& row : rows) {
    std::vector<std::string> columns;
    // Each text is quoted here because JsonArray receives finished JSON values.
    for (const std::wstring& c : row.columns) columns.push_back(Reply::Quote(c));
    Reply r;
    r.Number("index", row.index)
        .Raw("columns", JsonArray(columns.data(), columns.size()))
        .Number("image", row.image)
        .Number("param", row.param)
        .Bool("focused", row.state & LVIS_FOCUSED)
        .Bool("selected", row.state & LVIS_SELECTED)
        .Rect("bounds", row.bounds)
        .Rect("icon", row.icon)
        .Rect("label", row.label);
    if (row.hasEntry) r.Text("entry", HexText(row.entry, sizeof row.entry));
    items.push_back(r.Json());
  }
  return Success(Reply().Raw("rows", JsonArray(items.data(), items.size())));
}

std::string Columns(const Arguments& a) {
  std::vector<RemoteColumn> columns;
  if (!ReadRemoteColumns(Window(a, 1), columns)) return Failure("cannot read the columns");
  std::vector<std::string> items;
  for (const RemoteColumn& c : columns)
    items.push_back(Reply().Text("title", c.title).Number("width", c.width).Json());
  return Success(Reply().Raw("columns", JsonArray(items.data(), items.size())));
}

std::string Focus(const Arguments& a) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Asks about the thread owning the given window, as GetFocus would only tell of the driver's own
  // thread. A null handle gives thread 0, which stands for the foreground thread.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Window(a, 1), nullptr), &info))
    return Failure("no thread info");
  return Success(Reply()
                     .Number("active", reinterpret_cast<LONG_PTR>(info.hwndActive))
                     .Number("focus", reinterpret_cast<LONG_PTR>(info.hwndFocus))
                     .Number("capture", reinterpret_cast<LONG_PTR>(info.hwndCapture))
                     .Number("menu_owner", reinterpret_cast<LONG_PTR>(info.hwndMenuOwner))
                     .Bool("in_menu", info.flags & GUI_INMENUMODE)
                     .Number("foreground", reinterpret_cast<LONG_PTR>(GetForegroundWindow())));
}

std::string Move(const Arguments& a) {
  HWND window = Window(a, 1);
  RECT rect = {};
  GetWindowRect(window, &rect);
  // Without fields 4 and 5 the window keeps its present size, while a missing x or y counts as 0.
  // The flags leave stacking order and activation alone, so a move does not disturb the focus
  // under test.
  const int width = int(Number(a, 4, rect.right - rect.left)),
            height = int(Number(a, 5, rect.bottom - rect.top));
  const bool ok = SetWindowPos(window, nullptr, int(Number(a, 2)), int(Number(a, 3)), width, height,
                               SWP_NOZORDER | SWP_NOACTIVATE);
  return ok ? Success() : Failure("SetWindowPos failed");
}

// The stored values, each as its name, registry type and bytes in hexadecimal.
std::string Settings() {
  std::vector<std::string> items;
  for (const StoredValue& v : ReadSettings()) {
    const std::string hex = HexText(v.data.data(), v.data.size());
    items.push_back(Reply().Text("name", v.name).Number("type", v.type).Text("data", hex).Json());
  }
  return Success(Reply().Raw("values", JsonArray(items.data(), items.size())));
}

// Matches the command name exactly, case included. The handlers get the whole line, so their own
// fields start at 1; preset and update get theirs without the name.
std::string Run(const Arguments& a) {
  const std::string& command = a[0];
  if (command == "ping") return Success();
  if (command == "reset") return ResetSettings() ? Success() : Failure("cannot remove the settings");
  if (command == "preset") {
    std::string error;
    return PresetSettings(Arguments(a.begin() + 1, a.end()), error) ? Success() : Failure(error);
  }
  if (command == "update") {
    std::string error;
    return UpdateSettings(Arguments(a.begin() + 1, a.end()), error) ? Success() : Failure(error);
  }
  if (command == "settings") return Settings();
  if (command == "start") return Start(a);
  if (command == "alive") return Alive(a);
  if (command == "kill") return Kill(a);
  if (command == "windows") return Windows(a, false);
  if (command == "children") return Windows(a, true);
  if (command == "info") return Info(a);
  if (command == "text") return Success(Reply().Text("text", WindowText(Window(a, 1))));
  if (command == "rows") return Rows(a);
  if (command == "columns") return Columns(a);
  if (command == "focus") return Focus(a);
  if (command == "setclipboard") return SetClipboard(a);
  if (command == "clipboard") return GetClipboard();
  if (command == "move") return Move(a);
  if (command == "send") {  // questions to a control that need no memory: BM_GETCHECK and the like
    LRESULT result = 0;
    if (!SendWithin(Window(a, 1), UINT(Number(a, 2)), WPARAM(Number(a, 3)), LPARAM(Number(a, 4)), &result))
      return Failure("no answer");
    return Success(Reply().Number("result", result));
  }
  // Success means the message was queued, not that the window has handled it.
  if (command == "post")  // only for ending a test: the tests give their commands with real input
    return PostMessageA(Window(a, 1), UINT(Number(a, 2)), WPARAM(Number(a, 3)), LPARAM(Number(a, 4)))
               ? Success()
               : Failure("PostMessage failed");
  return Failure("unknown command " + command);
}

}  // namespace

int main() {
  std::string line;
  std::printf("%s\n", Success(Reply().Text("ready", "driver")).c_str());
  // Output to a pipe is buffered in full, so without a flush after each line the test would wait
  // for an answer still held here.
  std::fflush(stdout);
  while (std::getline(std::cin, line)) {
    // A line ending in CR LF can leave the CR behind, and "quit" would then not match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and "quit" get no answer, so a caller counting replies must not wait for one.
    // The end of the input ends the loop just as "quit" does.
    if (line.empty()) continue;
    if (line == "quit") break;
    std::printf("%s\n", Run(Split(line)).c_str());
    std::fflush(stdout);
  }
  return 0;
}
