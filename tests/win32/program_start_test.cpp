// The whole program once: Tovi.exe starts, shows its main window with the right class,
// title, extended style and geometry, and ends cleanly on Exit.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

constexpr char kKey[] = "Software\\Tovi";

// Start fills both members and Exit uses them, then closes the process handles, so call Exit once,
// after a Start that returned true.
struct Running {
  PROCESS_INFORMATION process = {};
  HWND window = nullptr;

  bool Start() {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    char command[] = TOVI_EXE;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return false;
    // Found once shown: the window exists a moment before start-up shows it.
    for (int i = 0; i < 200; ++i) {
      window = FindWindowA("ToviWinClass", "Tovi");
      if (window && IsWindowVisible(window)) return true;
      // 200 tries 50 ms apart give the window about ten seconds to show.
      Sleep(50);
    }
    return false;
  }
  // Exit from the menu; returns the process's exit code.
  DWORD Exit() {
    PostMessageA(window, WM_COMMAND, 40003, 0);
    // Stays 1234 when the wait times out, so a run that had to be killed still fails the callers'
    // comparison with 0.
    DWORD code = 1234;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0)
      GetExitCodeProcess(process.hProcess, &code);
    else
      TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  }
};

// Taking the array by reference keeps its length, so sizeof place is 16 bytes rather than a
// pointer's size. Other values under an existing key stay.
void WritePosition(const int32_t (&place)[4]) {
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  RegSetValueExA(key, "position", 0, REG_BINARY, reinterpret_cast<const BYTE*>(place), sizeof place);
  RegCloseKey(key);
}

}  // namespace

TEST(ProgramStart, FirstStartShowsTheTopmostToolWindowAndExitsWithZero) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
  Running tovi;
  ASSERT_TRUE(tovi.Start());
  // 0x88 is WS_EX_TOPMOST (0x08) plus WS_EX_TOOLWINDOW (0x80); masking lets other bits vary.
  EXPECT_EQ(GetWindowLongA(tovi.window, GWL_EXSTYLE) & 0x88, 0x88);
  EXPECT_EQ(GetWindowLongA(tovi.window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  RECT r;
  GetWindowRect(tovi.window, &r);
  EXPECT_EQ(r.right - r.left, 125);
  EXPECT_EQ(r.bottom - r.top, 300);
  EXPECT_EQ(tovi.Exit(), 0u);

  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // With no buffers passed, the query tests only that each value exists, not its type or content.
  for (const char* name : {"login", "hostname", "port"})
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS) << name;
  RegCloseKey(key);
}

TEST(ProgramStart, StoredPositionPlacesTheWindowExactly) {
  // Left, top, width, height: the right edge lands at 60 + 180 = 240.
  WritePosition({60, 70, 180, 320});
  Running tovi;
  ASSERT_TRUE(tovi.Start());
  RECT r;
  GetWindowRect(tovi.window, &r);
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_EQ(r.bottom - r.top, 320);
  EXPECT_EQ(tovi.Exit(), 0u);
}
