// Start-up timer, run under Wine by tools/measure_startup.py: starts each program named on
// the command line in turn, `runs` times, and prints for every start the milliseconds from
// CreateProcess to its first visible top-level window, and to the moment it first waits for
// input with that window up. Each program is then ended as a user would end it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tools/measure_process.h"

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
  return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// One start: false when no window showed within 20 s.
bool TimeOneStart(const char* program, double* shown, double* idle) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  PROCESS_INFORMATION info = {};
  QueryPerformanceCounter(&start);
  if (!StartProgram(program, info)) return false;
  HWND window = nullptr;
  for (;;) {
    window = VisibleWindowOf(info.dwProcessId);
    QueryPerformanceCounter(&now);
    if (window || Milliseconds(start, now, frequency) > 20000) break;
    Sleep(1);
  }
  *shown = Milliseconds(start, now, frequency);
  WaitForInputIdle(info.hProcess, 20000);
  QueryPerformanceCounter(&now);
  *idle = Milliseconds(start, now, frequency);
  if (window) {
    EndProgram(window, info);
    return true;
  }
  TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_startup RUNS PROGRAM.exe...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  // Alternating the programs spreads any drift of the machine over all of them alike.
  for (int run = 0; run < runs; ++run) {
    for (int i = 2; i < argc; ++i) {
      double shown = 0, idle = 0;
      if (!TimeOneStart(argv[i], &shown, &idle)) {
        std::printf("failed %s\n", argv[i]);
        std::fflush(stdout);
        return 1;
      }
      std::printf("start %s %.2f %.2f\n", argv[i], shown, idle);
      std::fflush(stdout);
    }
  }
  return 0;
}
