// Measures the history files (run by hand under Wine, never by CTest): how long the recent past
// of a 100 MB history takes to read beside an empty and a short one, how long the real
// conversation window takes to open with each (and the History window with the 100 MB one),
// and what appending one entry costs, over 10,000 appends. Prints the figures; the files it
// makes are removed.
//
//   win32_history_store_bench.exe [megabytes, default 100]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/history_window.h"
#include "dialogs/message_window.h"
#include "protocol/history_tail.h"
#include "protocol/settings.h"
#include "ui/history_store.h"
#include "ui/window_state.h"
#include "util/text.h"

namespace {

constexpr uint32_t kOwn = 3999999990u;
constexpr uint32_t kLong = 1, kShort = 2, kNone = 3, kAppended = 4;

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

HistoryEntry Sample(int64_t time, const std::u16string& text) {
  static const std::u16string name = u"Bob";
  return {time,        time % 2 ? HistoryDirection::kOut : HistoryDirection::kIn,
          name.data(), name.size(),
          text.data(), text.size()};
}

// A history of about `bytes` bytes, written in large pieces (the appends are measured apart).
bool MakeHistory(uint32_t contact, size_t bytes) {
  HistoryPath path(kOwn, contact);
  if (!path.Ok() || !path.MakeFolders()) return false;
  HANDLE file = CreateFileW(path.Text(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::u16string text = u"an everyday line of a conversation, some sixty letters long";
  size_t written = 0;
  int64_t time = 1700000000;
  DWORD done;
  WriteFile(file, kHistoryFileStart, sizeof kHistoryFileStart, &done, nullptr);
  while (written < bytes) {
    Growable<uint8_t> piece;
    while (piece.Count() < (1u << 20)) LayOutHistoryEntry(Sample(time++, text), piece);
    WriteFile(file, piece.Items(), DWORD(piece.Count()), &done, nullptr);
    written += done;
  }
  CloseHandle(file);
  return true;
}

// Milliseconds per reading of the recent past: the median and the slowest of `rounds`.
void TimeRecent(const char* what, uint32_t contact, int rounds) {
  std::vector<double> times;
  size_t count = 0;
  for (int i = 0; i < rounds; ++i) {
    HistoryEntries kept;
    const double start = Now();
    ReadRecentHistory(kOwn, contact, kRecentPastEntries, kept);
    times.push_back((Now() - start) * 1000);
    count = kept.Count();
  }
  std::sort(times.begin(), times.end());
  std::printf("recent past of %-18s %2zu entries  median %7.3f ms  slowest %7.3f ms\n", what, count,
              times[times.size() / 2], times.back());
}

void Drain() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Milliseconds from asking for the window to its being shown whole: the median and the slowest
// of `rounds`, a new window each time.
// The program's working set now, in MiB.
double WorkingSetMiB() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize / 1048576.0;
}

void TimeWindow(const char* what, uint32_t contact, int rounds, HWND (*open)(uint32_t)) {
  std::vector<double> times;
  double before = WorkingSetMiB(), open_ = 0;
  for (int i = 0; i < rounds; ++i) {
    const double start = Now();
    HWND window = open(contact);
    UpdateWindow(window);
    Drain();
    times.push_back((Now() - start) * 1000);
    open_ = std::max(open_, WorkingSetMiB());
    DestroyWindow(window);
    Drain();
  }
  std::sort(times.begin(), times.end());
  std::printf("%-44s median %8.1f ms  slowest %8.1f ms  working set %.1f MiB before, %.1f open, %.1f after\n",
              what, times[times.size() / 2], times.back(), before, open_, WorkingSetMiB());
}

HWND OpenConversationWindow(uint32_t contact) { return OpenConversation(contact, true); }

void Remove(uint32_t contact) {
  HistoryPath path(kOwn, contact);
  if (path.Ok()) DeleteFileW(path.Text());
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 100;
  const double made = Now();
  if (!MakeHistory(kLong, megabytes << 20)) {
    std::printf("could not make the history file\n");
    return 1;
  }
  std::printf("made a history of %zu MB in %.1f s\n", megabytes, Now() - made);
  Remove(kNone);
  Remove(kShort);
  const std::u16string text = u"a short line";
  for (int i = 0; i < 30; ++i) AppendHistoryEntry(kOwn, kShort, Sample(i, text));

  const std::string longName = "a " + std::to_string(megabytes) + " MB history";
  TimeRecent(longName.c_str(), kLong, 50);
  TimeRecent("a 30-entry history", kShort, 50);
  TimeRecent("no history", kNone, 50);

  // The real windows, from the program's own templates.
  g_windows.instance = GetModuleHandleW(nullptr);
  if (!LoadLibraryW(L"RichEd20.dll")) std::printf("no rich edit library\n");
  SetDefaultPreferences(g_settings);
  FormatDecimal(kOwn, g_settings.OwnUinText);
  const std::string longWindow = "the conversation window, " + longName;
  TimeWindow(longWindow.c_str(), kLong, 10, OpenConversationWindow);
  TimeWindow("the conversation window, a 30-entry history", kShort, 10, OpenConversationWindow);
  TimeWindow("the conversation window, no history", kNone, 10, OpenConversationWindow);
  const std::string historyWindow = "the History window, " + longName;
  TimeWindow(historyWindow.c_str(), kLong, 3, OpenHistoryWindow);

  Remove(kAppended);
  const int appends = 10000;
  const std::u16string line = u"an everyday line of a conversation, some sixty letters long";
  std::vector<double> each;
  each.reserve(appends);
  int failed = 0;
  const double start = Now();
  for (int i = 0; i < appends; ++i) {
    const double before = Now();
    if (!AppendHistoryEntry(kOwn, kAppended, Sample(i, line))) ++failed;
    each.push_back((Now() - before) * 1e6);
  }
  const double total = Now() - start;
  std::sort(each.begin(), each.end());
  std::printf(
      "appended %d entries in %.2f s: %.1f us each on average, median %.1f us, 99th percentile %.1f us, "
      "%d failed\n",
      appends, total, total * 1e6 / appends, each[each.size() / 2], each[each.size() * 99 / 100], failed);

  // The same entries as a burst's updates of 1000 texts each: one write an update.
  Remove(kAppended);
  std::vector<HistoryEntry> update;
  for (int i = 0; i < 1000; ++i) update.push_back(Sample(i, line));
  failed = 0;
  const double burst = Now();
  for (int i = 0; i < appends / 1000; ++i)
    if (!AppendHistoryEntries(kOwn, kAppended, update.data(), update.size())) ++failed;
  const double burstTotal = Now() - burst;
  std::printf("appended %d entries as updates of 1000 in %.3f s: %.1f us each on average, %d failed\n",
              appends, burstTotal, burstTotal * 1e6 / appends, failed);

  Remove(kLong);
  Remove(kShort);
  Remove(kAppended);
  return 0;
}
