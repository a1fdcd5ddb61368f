// Benchmark of a 1000-contact sign-on on the real main window (run by hand under Wine, never by
// CTest): the server-stored list of 1000 contacts and the presence notices of the 500 who are
// online, fed through the receive loop's stream reassembly on a second thread, dispatched into
// the session's events a block at a time, as the receive loop does, and taken by the real main
// window into the real list view. It reports the time from the first byte of the list to the
// last picture applied, and the longest stretch the user-interface thread does not answer (a
// probe thread asks it every millisecond).
//
//   win32_sign_on_bench.exe
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/status_table.h"
#include "net/session.h"
#include "net/session_events.h"
#include "protocol/block_dispatch.h"
#include "protocol/contact_order.h"
#include "protocol/dispatch.h"
#include "protocol/frame_stream.h"
#include "protocol/protocol_state.h"
#include "protocol/session_events.h"
#include "protocol/settings.h"
#include "tests/native/protocol_fakes.h"
#include "tests/win32/thread_pump.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

constexpr int kContacts = 1000;
constexpr int kPresent = 500;
constexpr size_t kSegment = 1460;  // one Ethernet-sized TCP segment per read

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// ---- What the server sends: the list, then the presence notices, as one byte stream.

struct SignOnStream {
  ByteVector bytes;
  std::vector<size_t> frameEnds;  // offset just past each frame
  void Append(const ByteVector& frame) {
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    frameEnds.push_back(bytes.size());
  }
};

std::string Nickname(std::mt19937& random) {
  static const char* const kFirst[] = {"anna", "Bob",  "carl", "Dora", "Émile", "frank",
                                       "Gül",  "hana", "Ivo",  "jan",  "Kim",   "Lea",
                                       "mo",   "Nils", "Ola",  "Pia",  "quinn", "Rúni"};
  std::string name = kFirst[random() % std::size(kFirst)];
  name += ' ';
  name += char('A' + random() % 26);
  name += std::to_string(random() % 1000);
  return name;
}

SignOnStream MakeSignOnStream(int contacts, int online) {
  std::mt19937 random(1000);
  Bytes records;
  records.Be16(7).Text("Friends").Be16(5).Be16(0).Be16(1).Be16(0);  // the group
  std::vector<std::string> uins;
  for (int i = 0; i < contacts; ++i) {
    uins.push_back(std::to_string(100000 + random() % 900000000));
    Bytes tlvs;
    if (random() % 8 != 0) {  // most have a nickname, the rest show their number
      const std::string nick = Nickname(random);
      tlvs.Tlv(0x0131, ByteVector(nick.begin(), nick.end()));
    }
    records.Be16(uint16_t(uins.back().size()))
        .Text(uins.back())
        .Be16(5)
        .Be16(uint16_t(i + 1))
        .Be16(0)
        .Counted(tlvs);
  }
  SignOnStream stream;
  stream.Append(Snac(0x0013, 0x0006, Bytes().U8(0).Be16(uint16_t(contacts + 1)).Raw(records).Be32(0)));
  std::shuffle(uins.begin(), uins.end(), random);
  static constexpr uint16_t kStatuses[] = {0x0000, 0x0000, 0x0000, 0x0001, 0x0005};
  for (int i = 0; i < online; ++i) {
    const uint16_t status = kStatuses[random() % std::size(kStatuses)];
    stream.Append(Snac(0x0003, 0x000B,
                       Bytes()
                           .ByteCounted(uins[i])
                           .Be16(0)
                           .Be16(2)
                           .Tlv(0x0001, Bytes().Be16(0x0050))
                           .Tlv(0x0006, Bytes().Be16(0x1000).Be16(status))));
  }
  return stream;
}

// ---- The forms compared. Each keeps the program's hand-offs for everything but the list.

// The first row, walking from the start, whose record passes `match`; -1 when none does.
// What the control shows on a row: it answers for the picture itself, or asks the window.
void ReadKey(int row, ContactSortKey* key, ContactEntry** entry) {
  constexpr int kRoom = int(sizeof key->text / sizeof key->text[0]);
  wchar_t* text = reinterpret_cast<wchar_t*>(key->text);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  item.pszText = text;
  item.cchTextMax = kRoom;
  text[0] = 0;
  item.iImage = -1;
  SendMessageW(g_windows.contactList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (item.pszText != text) lstrcpynW(text, item.pszText, kRoom);
  key->image = item.iImage;
  if (entry) *entry = reinterpret_cast<ContactEntry*>(item.lParam);
}

// ---- The session thread: the stream cut into reads, each read fed to the reassembly as the
// receive loop does, each complete frame dispatched.

struct SessionWork {
  const SignOnStream* stream;
  std::vector<size_t> reads;  // offset just past each read
  double start = 0, queued = 0;
};

DWORD WINAPI RunSession(void* parameter) {
  auto& work = *static_cast<SessionWork*>(parameter);
  static FrameStream stream;  // 64 KiB: not on this thread's stack
  stream = FrameStream();
  static const std::atomic<bool> kGoesOn{false};
  BlockDispatcher consumer(SessionSink(), g_settings, g_protocol, CurrentSessionNumber(), nullptr, kGoesOn);
  const uint8_t* bytes = work.stream->bytes.data();
  size_t at = 0;
  work.start = Now();
  for (size_t end : work.reads) {
    stream.Feed(bytes + at, end - at, consumer);
    QueueSessionEvents(consumer.Events());  // the end of a read, as the receive loop does
    at = end;
  }
  work.queued = Now();
  return 0;
}

// ---- The probe: how long the user-interface thread takes to answer, asked every millisecond.

struct Probe {
  volatile LONG stop = 0;
  double longest = 0;
  std::vector<double> answers;
};

DWORD WINAPI RunProbe(void* parameter) {
  auto& probe = *static_cast<Probe*>(parameter);
  while (!probe.stop) {
    const double asked = Now();
    SendMessageW(g_windows.mainWindow, WM_NULL, 0, 0);
    const double took = Now() - asked;
    probe.answers.push_back(took);
    probe.longest = std::max(probe.longest, took);
    Sleep(1);
  }
  return 0;
}

// The list's rows in order, checked against the rule; returns the count of rows not offline.
int CheckOrder(const char* what, int expectedRows) {
  const int count = int(SendMessageW(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0));
  int present = 0, wrong = 0;
  ContactSortKey previous = {}, key;
  for (int row = 0; row < count; ++row) {
    ReadKey(row, &key, nullptr);
    if (row > 0 && CompareContactRows(previous, key) > 0) ++wrong;
    present += key.image != kImageOffline;
    previous = key;
  }
  if (count != expectedRows || wrong) std::printf("  %s: %d rows, %d out of order\n", what, count, wrong);
  return present;
}

// Where the user-interface thread's time goes: the window procedures of the main window and
// of its list, wrapped.
struct Spent {
  int count;
  double ms, longest;
};
enum Work { kUnits, kPaints, kInserts, kPictures, kSorts, kArranges, kRedraws, kWorkKinds };
const char* const kWorkNames[] = {"units", "paints",   "inserts",      "pictures",
                                  "sorts", "arranges", "redraw on/off"};
Spent g_spent[kWorkKinds];
WNDPROC g_listProc, g_windowProc;

LRESULT Timed(Work work, WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const double start = Now();
  const LRESULT result = CallWindowProcW(proc, window, message, wParam, lParam);
  const double took = Now() - start;
  g_spent[work].ms += took;
  g_spent[work].longest = std::max(g_spent[work].longest, took);
  ++g_spent[work].count;
  return result;
}

LRESULT CALLBACK SpyOnList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr struct {
    UINT message;
    Work work;
  } kTimed[] = {{WM_PAINT, kPaints},     {LVM_INSERTITEMA, kInserts}, {LVM_SETITEMA, kPictures},
                {LVM_SORTITEMS, kSorts}, {LVM_ARRANGE, kArranges},    {WM_SETREDRAW, kRedraws}};
  for (const auto& timed : kTimed)
    if (timed.message == message) return Timed(timed.work, g_listProc, window, message, wParam, lParam);
  return CallWindowProcW(g_listProc, window, message, wParam, lParam);
}

LRESULT CALLBACK SpyOnWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == UM_SESSIONEVENTS) return Timed(kUnits, g_windowProc, window, message, wParam, lParam);
  return CallWindowProcW(g_windowProc, window, message, wParam, lParam);
}

void Spy() {
  g_listProc = WNDPROC(SetWindowLongPtrW(g_windows.contactList, GWLP_WNDPROC, LONG_PTR(SpyOnList)));
  g_windowProc = WNDPROC(SetWindowLongPtrW(g_windows.mainWindow, GWLP_WNDPROC, LONG_PTR(SpyOnWindow)));
}

struct Figures {
  double total, queued, longest, median, paint;
  int present;
  Spent spent[kWorkKinds];
};

Figures Measure(const SignOnStream& stream, bool frameByFrame) {
  ClearContactList();
  SetStatus(Status::kOffline);
  PumpUntilEnded(nullptr);

  SessionWork work{&stream, {}};
  if (frameByFrame) {
    work.reads = stream.frameEnds;
  } else {
    for (size_t end = kSegment; end < stream.bytes.size(); end += kSegment) work.reads.push_back(end);
    work.reads.push_back(stream.bytes.size());
  }
  for (Spent& spent : g_spent) spent = {};
  Probe probe;
  HANDLE probeThread = CreateThread(nullptr, 0, RunProbe, &probe, 0, nullptr);
  Sleep(20);
  RunOnSecondThread(RunSession, &work);
  PumpUntilEnded(nullptr);  // the events still waiting
  const double end = Now();
  const double painting = Now();
  RedrawWindow(g_windows.mainWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double paint = Now() - painting;
  probe.stop = 1;
  PumpUntilEnded(probeThread);
  CloseHandle(probeThread);

  std::sort(probe.answers.begin(), probe.answers.end());
  const double median = probe.answers.empty() ? 0 : probe.answers[probe.answers.size() / 2];
  const int present = CheckOrder("program", kContacts);
  Figures figures = {end - work.start, work.queued - work.start, probe.longest, median, paint, present, {}};
  std::copy(std::begin(g_spent), std::end(g_spent), figures.spent);
  return figures;
}

void Report(const char* what, const Figures& f) {
  std::printf(
      "%-34s %10.1f ms  (all queued at %9.1f ms)  longest UI stretch %8.1f ms (median answer %.1f ms)  "
      "paint after %.1f ms  %d shown present\n",
      what, f.total, f.queued, f.longest, f.median, f.paint, f.present);
  std::printf("%34s", "UI thread:");
  for (int w = 0; w < kWorkKinds; ++w)
    std::printf("  %s %d in %.1f ms (longest %.1f)", kWorkNames[w], f.spent[w].count, f.spent[w].ms,
                f.spent[w].longest);
  std::printf("\n");
}

}  // namespace

int main() {
  // The window saves its place in the settings: keep them in a key of the benchmark's own.
  HKEY root = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &root, nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, root);

  g_windows.instance = GetModuleHandleA(nullptr);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterToviWinClass();
  g_windows.mainWindow = CreateMainWindow(100, 100, 125, 300);
  ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
  UpdateWindow(g_windows.mainWindow);
  PumpUntilEnded(nullptr);
  Spy();

  const SignOnStream stream = MakeSignOnStream(kContacts, kPresent);
  std::printf("%d contacts, %d presence notices: %zu bytes, %zu reads of %zu bytes\n", kContacts, kPresent,
              stream.bytes.size(), (stream.bytes.size() + kSegment - 1) / kSegment, kSegment);
  Measure(stream, false);  // warm-up: fonts, image list, heap

  Report("program, segment reads", Measure(stream, false));
  Report("program, one read per frame", Measure(stream, true));

  ClearContactList();
  DestroyWindow(g_windows.mainWindow);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(root);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench\\Software\\Tovi");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench\\Software");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench");
  return 0;
}
