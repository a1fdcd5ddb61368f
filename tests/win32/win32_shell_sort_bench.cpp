// Benchmark of a 1000-contact sign-on on the real main window (run by hand under Wine, never by
// CTest): the server-stored list of 1000 contacts and the presence notices of the 500 who are
// online, fed through the receive loop's stream reassembly on a second thread and dispatched
// into the real list view. It reports the time from the first byte of the list to the last
// picture applied, and the longest stretch the user-interface thread does not answer (a probe
// thread asks it every millisecond).
//
//   win32_shell_sort_bench.exe [notices the literal form goes through, default 2 | program]
//
// ("program" runs the program's own form only.)
//
// Three forms run in one process, on the same window:
//   program     the program's own hand-offs (app/session_frontend.cpp);
//   row-by-row  one call to the window per row, picture and sort, each sort reading every row
//               once (how the program worked before it batched);
//   literal     the same, but each comparison finds its two rows by walking the list from the
//               first row; too slow to run through 500 notices, so it stops after a few, one
//               read per frame, and the whole is extrapolated from them.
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
#include "app/session_frontend.h"
#include "net/session.h"
#include "protocol/contact_order.h"
#include "protocol/dispatch.h"
#include "protocol/frame_stream.h"
#include "protocol/protocol_state.h"
#include "protocol/settings.h"
#include "tests/native/protocol_fakes.h"
#include "tests/win32/thread_pump.h"
#include "ui/contact_list.h"
#include "ui/ui_thread.h"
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
template <class Match>
int WalkRows(Match match) {
  for (int row = ListView_GetNextItem(g_windows.contactList, -1, LVNI_ALL); row != -1;
       row = ListView_GetNextItem(g_windows.contactList, row, LVNI_ALL)) {
    ContactEntry* entry = nullptr;
    ReadContactRow(row, nullptr, 0, nullptr, &entry);
    if (entry && match(*entry)) return row;
  }
  return -1;
}

// One call to the window per row, per picture and per sort, as the rules read literally; rows
// found by walking them, pictures set on the control alone.
class RowByRowFrontend : public SessionFrontend {
 public:
  using Sort = void (*)();
  RowByRowFrontend(HWND mainWindow, Sort sort) : SessionFrontend(mainWindow), sort_(sort) {}
  void AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) override {
    RunOnUiThread([&] { ::AddContactRow(text, uin, itemIds); });
  }
  void SetContactImageByUin(uint32_t uin, int image) override {
    RunOnUiThread([&] {
      LVITEMA item = {};
      item.mask = LVIF_IMAGE;
      item.iItem = WalkRows([uin](const ContactEntry& e) { return e.uin == uin; });
      item.iImage = image;
      if (item.iItem >= 0)
        SendMessageA(g_windows.contactList, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    });
  }
  bool HasRowWithItemIds(const uint8_t itemIds[4]) override {
    bool found = false;
    RunOnUiThread([&] {
      found =
          WalkRows([itemIds](const ContactEntry& e) { return std::memcmp(e.itemIds, itemIds, 4) == 0; }) >= 0;
    });
    return found;
  }
  void SortContactList() override { RunOnUiThread(sort_); }

 private:
  Sort sort_;
};

// What the control shows on a row: it answers for the picture itself, or asks the window.
void ReadKey(int row, ContactSortKey* key, ContactEntry** entry) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  item.pszText = key->text;
  item.cchTextMax = sizeof key->text;
  key->text[0] = 0;
  item.iImage = -1;
  SendMessageA(g_windows.contactList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  if (item.pszText != key->text) lstrcpynA(key->text, item.pszText, sizeof key->text);
  key->image = item.iImage;
  if (entry) *entry = reinterpret_cast<ContactEntry*>(item.lParam);
}

void SortAndArrange(PFNLVCOMPARE compare, LPARAM context) {
  SendMessageA(g_windows.contactList, LVM_SORTITEMS, WPARAM(context), reinterpret_cast<LPARAM>(compare));
  SendMessageA(g_windows.contactList, LVM_ARRANGE, LVA_DEFAULT, 0);
}

// Every row read once before the sort, its key found by halving over the record addresses.
struct ReadOnceRow {
  const ContactEntry* entry;
  ContactSortKey key;
  bool operator<(const ReadOnceRow& other) const {
    return std::less<const ContactEntry*>()(entry, other.entry);
  }
};
const ContactSortKey& ReadOnceKey(const std::vector<ReadOnceRow>& rows, LPARAM record) {
  static constexpr ContactSortKey kUnknown = {{}, -1};
  const ReadOnceRow probe = {reinterpret_cast<const ContactEntry*>(record), {}};
  auto at = std::lower_bound(rows.begin(), rows.end(), probe);
  return at != rows.end() && at->entry == probe.entry ? at->key : kUnknown;
}
int CALLBACK CompareReadOnce(LPARAM a, LPARAM b, LPARAM context) {
  const auto& rows = *reinterpret_cast<const std::vector<ReadOnceRow>*>(context);
  return CompareContactRows(ReadOnceKey(rows, a), ReadOnceKey(rows, b));
}
void SortReadingOnce() {
  std::vector<ReadOnceRow> rows(size_t(SendMessageA(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0)));
  for (size_t row = 0; row < rows.size(); ++row) {
    ContactEntry* entry = nullptr;
    ReadKey(int(row), &rows[row].key, &entry);
    rows[row].entry = entry;
  }
  std::sort(rows.begin(), rows.end());
  SortAndArrange(CompareReadOnce, reinterpret_cast<LPARAM>(&rows));
}

// Each comparison walks the rows from the first for each of its two records.
void FindAndRead(LPARAM record, ContactSortKey* key) {
  ReadKey(WalkRows([record](const ContactEntry& e) { return LPARAM(&e) == record; }), key, nullptr);
}
int CALLBACK CompareWalking(LPARAM a, LPARAM b, LPARAM) {
  ContactSortKey keyA, keyB;
  FindAndRead(a, &keyA);
  FindAndRead(b, &keyB);
  return CompareContactRows(keyA, keyB);
}
void SortWalking() { SortAndArrange(CompareWalking, 0); }

enum class Form { kProgram, kRowByRow, kLiteral };
const char* FormName(Form form) {
  return form == Form::kProgram ? "program" : form == Form::kRowByRow ? "row-by-row" : "literal";
}

// ---- The session thread: the stream cut into reads, each read fed to the reassembly as the
// receive loop does, each complete frame dispatched.

class Dispatching final : public FrameConsumer {
 public:
  explicit Dispatching(Frontend* frontend) : frontend_(frontend) {}
  bool OnFrame(const uint8_t* frame, size_t size) override {
    if (!frontend_) {
      DispatchSessionFrame(g_windows.mainWindow, frame, size);
      return true;
    }
    ProtocolContext context{SessionSink(), *frontend_, g_settings, g_protocol};
    DispatchSnac(context, frame, size);
    return true;
  }

 private:
  Frontend* frontend_;
};

struct SessionWork {
  const SignOnStream* stream;
  std::vector<size_t> reads;  // offset just past each read
  size_t stopAfter;           // bytes of the stream fed (the literal form stops early)
  Form form;
  double start = 0, end = 0;
  double listDone = 0;  // when the read that completed the list had been handled
};

DWORD WINAPI RunSession(void* parameter) {
  auto& work = *static_cast<SessionWork*>(parameter);
  static FrameStream stream;  // 64 KiB: not on this thread's stack
  stream = FrameStream();
  RowByRowFrontend rowByRow(g_windows.mainWindow,
                            work.form == Form::kLiteral ? SortWalking : SortReadingOnce);
  Dispatching consumer(work.form == Form::kProgram ? nullptr : &rowByRow);
  const uint8_t* bytes = work.stream->bytes.data();
  const size_t listEnd = work.stream->frameEnds[0];
  size_t at = 0;
  work.start = Now();
  for (size_t end : work.reads) {
    if (at >= work.stopAfter) break;
    stream.Feed(bytes + at, end - at, consumer);
    if (work.form == Form::kProgram)
      EndSessionBlock(g_windows.mainWindow, false);  // as the receive loop does
    if (at < listEnd && end >= listEnd) work.listDone = Now();
    at = end;
  }
  work.end = Now();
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
    SendMessageA(g_windows.mainWindow, WM_NULL, 0, 0);
    const double took = Now() - asked;
    probe.answers.push_back(took);
    probe.longest = std::max(probe.longest, took);
    Sleep(1);
  }
  return 0;
}

// The list's rows in order, checked against the rule; returns the count of rows not offline.
int CheckOrder(const char* what, int expectedRows) {
  const int count = int(SendMessageA(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0));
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
  const LRESULT result = CallWindowProcA(proc, window, message, wParam, lParam);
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
  return CallWindowProcA(g_listProc, window, message, wParam, lParam);
}

LRESULT CALLBACK SpyOnWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == UM_RUNONUITHREAD) return Timed(kUnits, g_windowProc, window, message, wParam, lParam);
  return CallWindowProcA(g_windowProc, window, message, wParam, lParam);
}

void Spy() {
  g_listProc = WNDPROC(SetWindowLongPtrA(g_windows.contactList, GWLP_WNDPROC, LONG_PTR(SpyOnList)));
  g_windowProc = WNDPROC(SetWindowLongPtrA(g_windows.mainWindow, GWLP_WNDPROC, LONG_PTR(SpyOnWindow)));
}

struct Figures {
  double total, list, longest, median, paint;
  int present;
  Spent spent[kWorkKinds];
};

Figures Measure(const SignOnStream& stream, Form form, bool frameByFrame, size_t presence) {
  ClearContactList();
  g_protocol.StatusMode = kOffline;
  PumpUntilEnded(nullptr);

  SessionWork work{&stream, {}, stream.frameEnds[std::min(presence, stream.frameEnds.size() - 1)], form};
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
  const double painting = Now();
  RedrawWindow(g_windows.mainWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double paint = Now() - painting;
  probe.stop = 1;
  PumpUntilEnded(probeThread);
  CloseHandle(probeThread);

  std::sort(probe.answers.begin(), probe.answers.end());
  const double median = probe.answers.empty() ? 0 : probe.answers[probe.answers.size() / 2];
  const int present = CheckOrder(FormName(form), kContacts);
  Figures figures = {
      work.end - work.start, work.listDone - work.start, probe.longest, median, paint, present, {}};
  std::copy(std::begin(g_spent), std::end(g_spent), figures.spent);
  return figures;
}

void Report(const char* what, const Figures& f) {
  std::printf(
      "%-34s %10.1f ms  (list %9.1f ms)  longest UI stretch %8.1f ms (median answer %.1f ms)  "
      "paint after %.1f ms  %d shown present\n",
      what, f.total, f.list, f.longest, f.median, f.paint, f.present);
  std::printf("%34s", "UI thread:");
  for (int w = 0; w < kWorkKinds; ++w)
    std::printf("  %s %d in %.1f ms (longest %.1f)", kWorkNames[w], f.spent[w].count, f.spent[w].ms,
                f.spent[w].longest);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool programOnly = argc > 1 && std::strcmp(argv[1], "program") == 0;
  const size_t literalPresence = argc > 1 && !programOnly ? size_t(std::atoi(argv[1])) : 2;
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
  Measure(stream, Form::kProgram, false, kPresent);  // warm-up: fonts, image list, heap

  Report("program, segment reads", Measure(stream, Form::kProgram, false, kPresent));
  Report("program, one read per frame", Measure(stream, Form::kProgram, true, kPresent));
  if (!programOnly) {
    Report("row-by-row, segment reads", Measure(stream, Form::kRowByRow, false, kPresent));
    const size_t notices = std::max<size_t>(literalPresence, 1);
    const Figures some = Measure(stream, Form::kLiteral, true, notices);
    char what[64];
    std::snprintf(what, sizeof what, "literal, list and %zu notices", notices);
    Report(what, some);
    const double perNotice = (some.total - some.list) / double(notices);
    std::printf("literal, extrapolated to %d notices: %.0f ms (%.0f ms per notice)\n", kPresent,
                some.list + perNotice * kPresent, perNotice);
  }

  ClearContactList();
  DestroyWindow(g_windows.mainWindow);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(root);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench\\Software\\Tovi");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench\\Software");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ToviTests\\sort_bench");
  return 0;
}
