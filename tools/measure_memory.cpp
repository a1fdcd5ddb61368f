// Memory probe, run under Wine by tools/measure_memory.py: brings a minimal window program,
// Tovi just started, and Tovi signed on with its whole contact list shown to a steady state,
// one after the other, and at each says "measure WHAT" and waits for a line on its input while
// the script reads the process's memory (Wine gives other processes' private memory as 0, so
// the script reads it from the system). It prints GetProcessMemoryInfo's working set too.
//   measure_memory MINIMAL.exe TOVI.exe UIN PASSWORD PORT ROWS ONLINE_ROWS
// Tovi's settings (this prefix's Software\Tovi) are replaced by a login to 127.0.0.1:PORT.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/frontend.h"
#include "resources/resource_ids.h"
#include "tools/measure_process.h"
#include "ui/settings_store.h"
#include "util/cipher.h"

namespace {

struct Program {
  PROCESS_INFORMATION info = {};
  HWND window = nullptr;
};

bool Start(const char* path, Program& program) {
  if (!StartProgram(path, program.info)) return false;
  for (int i = 0; i < 2000 && !program.window; ++i) {
    Sleep(10);
    program.window = VisibleWindowOf(program.info.dwProcessId);
  }
  WaitForInputIdle(program.info.hProcess, 10000);
  return program.window != nullptr;
}

PROCESS_MEMORY_COUNTERS_EX Memory(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return counters;
}

// Waits until the working set has not moved for two seconds (at most 30 s), then hands over.
void Report(const char* what, HANDLE process) {
  SIZE_T last = 0;
  for (int steady = 0, i = 0; steady < 8 && i < 120; ++i) {
    Sleep(250);
    const SIZE_T now = Memory(process).WorkingSetSize;
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
  const PROCESS_MEMORY_COUNTERS_EX m = Memory(process);
  std::printf("measure %s working_set=%lu peak_working_set=%lu\n", what,
              static_cast<unsigned long>(m.WorkingSetSize), static_cast<unsigned long>(m.PeakWorkingSetSize));
  std::fflush(stdout);
  char line[16];
  std::fgets(line, sizeof line, stdin);
}

bool PresetLogin(const char* uin, const char* password, DWORD port) {
  HKEY key = OpenSettingsKey(KEY_READ | KEY_WRITE, nullptr);
  if (!key) return false;
  uint8_t stored[kLoginSize];
  EncodeStoredLogin(uin, password, stored);
  RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);
  static const char kHost[] = "127.0.0.1";
  RegSetValueExA(key, "hostname", 0, REG_SZ, reinterpret_cast<const BYTE*>(kHost), sizeof kHost);
  RegSetValueExA(key, "port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), sizeof port);
  DWORD off = 0;
  RegSetValueExA(key, "socks4", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  RegDeleteValueA(key, "position");
  RegCloseKey(key);
  return true;
}

HWND Child(HWND parent, const char* className) { return FindWindowExA(parent, nullptr, className, nullptr); }

// The picture of every row, read through a buffer in Tovi's own memory.
int CountRowsWithImage(HANDLE process, HWND list, int rows, int image) {
  void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMA), MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return -1;
  int count = 0;
  for (int row = 0; row < rows; ++row) {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, remote, &item, sizeof item, nullptr);
    if (item.iImage == image) ++count;
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return count;
}

// Signed on, with `rows` lines of which `online` show the online picture; false after 60 s.
bool WaitForList(Program& tovi, int rows, int online) {
  HWND list = Child(tovi.window, WC_LISTVIEWA);
  HWND status = Child(tovi.window, "Static");
  for (int i = 0; i < 600; ++i) {
    Sleep(100);
    char text[32] = {};
    SendMessageA(status, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    const int count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (std::strcmp(text, "ONLINE") == 0 && count == rows &&
        CountRowsWithImage(tovi.info.hProcess, list, rows, kImageOnline) == online)
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: measure_memory MINIMAL.exe TOVI.exe UIN PASSWORD PORT ROWS ONLINE_ROWS\n");
    return 2;
  }
  const int rows = std::atoi(argv[6]), online = std::atoi(argv[7]);
  Program minimal;
  if (!Start(argv[1], minimal)) return std::printf("failed to start %s\n", argv[1]), 1;
  Report("minimal", minimal.info.hProcess);
  EndProgram(minimal.window, minimal.info);

  if (!PresetLogin(argv[3], argv[4], DWORD(std::atoi(argv[5])))) return std::printf("failed to preset\n"), 1;
  Program tovi;
  if (!Start(argv[2], tovi)) return std::printf("failed to start %s\n", argv[2]), 1;
  Report("tovi-offline", tovi.info.hProcess);
  PostMessageA(tovi.window, WM_COMMAND, IDM_ONLINE, 0);
  const bool listed = WaitForList(tovi, rows, online);
  if (listed)
    Report("tovi-online", tovi.info.hProcess);
  else
    std::printf("failed: the list never showed %d rows, %d online\n", rows, online);
  EndProgram(tovi.window, tovi.info);
  return listed ? 0 : 1;
}
