// Test support for the dialogs (see dialogs_support.h).
#include <gtest/gtest.h>

#include "tests/win32/dialogs_support.h"

#include <commctrl.h>

#include "net/session_link.h"
#include "protocol/protocol_state.h"
#include "protocol/settings.h"
#include "tests/native/hex.h"
#include "tests/win32/wide_text.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "util/text.h"

// Lets dialog tests run on one thread without a live session or a user at the screen. Each test
// starts from a fresh fixture whose sink keeps the frames the code under test sends. Modal windows
// block their caller, so both runners here set a 30 ms thread timer before the blocking call; the
// modal loop itself dispatches the ticks, which press the buttons or play the steps. The callbacks
// take no context argument, so they reach the current run through file-level pointers that are
// valid only during that run.
RecordingSink g_sink;

// `refuse` is the zero-based number of the one attempt to fail: with 1, the second call fails and
// the third is taken again. Failed attempts count too. `acceptLeft` is a budget: 2 takes two more
// frames, 0 takes none, and a negative value never runs out.
bool RecordingSink::SendFrame(const uint8_t* frame, size_t size) {
  if (attempts++ == refuse) return false;
  if (state != kConnected || acceptLeft == 0) return false;
  if (acceptLeft > 0) --acceptLeft;
  frames.emplace_back(frame, frame + size);
  StampSequence(frames.back().data());  // as the session's sink does
  return true;
}

namespace {

FrameSink* TestSessionSink() { return g_sink.state == RecordingSink::kNoSession ? nullptr : &g_sink; }

// The program's resources are linked into this test, so its module is the instance.
struct DialogEnvironment : testing::Environment {
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    g_windows.instance = GetModuleHandleW(nullptr);
  }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new DialogEnvironment);

}  // namespace

// The sink is shared by the tests, so everything a test may have changed is put back here.
void DialogTest::SetUp() {
  g_sink.state = RecordingSink::kConnected;
  g_sink.acceptLeft = -1;
  g_sink.refuse = -1;
  g_sink.attempts = 0;
  g_sink.frames.clear();
  g_sessionFrameSinkSource = TestSessionSink;
  CopyText(g_settings.OwnUinText, "123456789");
  // The same two bytes begin the ids that AddContact gives its rows.
  g_protocol.RosterGroupId[0] = 0x12;
  g_protocol.RosterGroupId[1] = 0x34;
  g_protocol.ShortInfoTarget = 0;
  parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, nullptr, nullptr,
                            g_windows.instance, nullptr);
  g_windows.contactList =
      CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_SMALLICON | LVS_SORTDESCENDING, 0,
                      0, 290, 390, parent_, nullptr, g_windows.instance, nullptr);
  ASSERT_TRUE(g_windows.contactList);
}

// The rows are cleared while the list window still exists: it is a child of `parent_` and is
// destroyed with it.
void DialogTest::TearDown() {
  ClearContactList();
  DestroyWindow(parent_);
  g_windows.contactList = nullptr;
}

void DialogTest::AddContact(const char* text, uint32_t uin, int image) {
  // Only the low 16 bits of the uin go into the item id: 70000 (0x11170) gives 0x11, 0x70.
  const uint8_t ids[4] = {0x12, 0x34, uint8_t(uin >> 8), uint8_t(uin)};
  ASSERT_TRUE(AddContactRow(Wide(text).c_str(), uin, ids));
  ASSERT_TRUE(SetContactImage(FindRowByUin(uin), image));
  SortContactList();
}

std::vector<std::string> DialogTest::ContactTexts() {
  std::vector<std::string> texts;
  wchar_t text[64];
  for (int row = 0; ReadContactText(row, text, 64); ++row) texts.push_back(Utf8Of(text));
  return texts;
}

void PrintTo(const Box& box, std::ostream* out) { *out << box.caption << ": " << box.text; }

namespace {

// The boxes of this thread are known by their captions; the program's windows have others.
// A box is read as soon as it has its text, since a test program running beside this one may
// press its button first; it is answered from a timer tick.
std::vector<Box>* g_caught;

bool IsBox(HWND window) {
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  const std::wstring caption = WideWindowText(window);
  return std::wstring(kind) == L"#32770" && (caption == L"Tovi - Error" || caption == L"Tovi");
}

// This hook runs after the window procedure has returned, so by WM_INITDIALOG the box already has
// its text.
LRESULT CALLBACK ReadBox(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_INITDIALOG && IsBox(message->hwnd)) {
    g_caught->push_back({Utf8Of(WideWindowText(message->hwnd)),
                         Utf8Of(WideWindowText(GetDlgItem(message->hwnd, 0xFFFF))),
                         GetWindow(message->hwnd, GW_OWNER)});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  if (IsWindowVisible(window) && IsBox(window)) PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

void CALLBACK LookForBoxes(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
}

}  // namespace

// Calls must not nest, since there is one `g_caught`.
std::vector<Box> CatchBoxes(const std::function<void()>& action) {
  std::vector<Box> caught;
  g_caught = &caught;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, ReadBox, nullptr, GetCurrentThreadId());
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, LookForBoxes);
  action();
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(hook);
  g_caught = nullptr;
  return caught;
}

namespace {

struct ModalScript {
  const char* title;
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  int idleTicks = 0;
} * g_script;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && Utf8Of(WideWindowText(window)) == g_script->title) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// `next` advances before the step runs, so a step that opens a modal loop of its own does not get
// repeated by the ticks inside it. Once the steps are used up, the fourth tick that still finds
// the dialog fails the test and ends it, rather than hanging.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD) {
  ModalScript& script = *g_script;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, LPARAM(&dialog));
  if (!dialog) return;
  if (script.next < script.steps.size()) {
    script.steps[script.next++](dialog);
  } else if (++script.idleTicks > 3) {
    ADD_FAILURE() << "the modal run \"" << script.title << "\" did not end";
    EndDialog(dialog, -2);
  }
}

}  // namespace

INT_PTR RunModal(const char* title, const std::function<INT_PTR()>& open,
                 std::vector<std::function<void(HWND dialog)>> steps) {
  ModalScript script{title, std::move(steps)};
  g_script = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, RunStep);
  const INT_PTR result = open();
  KillTimer(nullptr, timer);
  g_script = nullptr;
  // Catches a dialog that closed before its script was finished.
  EXPECT_EQ(script.next, script.steps.size()) << "steps left when \"" << title << "\" ended";
  return result;
}

uint16_t SequenceOf(const std::vector<uint8_t>& frame) {
  return frame.size() >= 4 ? GetBe16(frame.data() + 2) : 0;
}

// Bytes 2 and 3 are characters 6 to 10 of the spaced hex, so "20 02 00 07 00" becomes "20 02 ss ss
// 00".
std::string Masked(const std::vector<uint8_t>& frame) {
  std::string text = HexOf(frame);
  if (text.size() >= 11) text.replace(6, 5, "ss ss");
  return text;
}

std::string TextOf(HWND window) { return Utf8Of(WideWindowText(window)); }

std::string ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
