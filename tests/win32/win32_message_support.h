// What the conversation tests share: the real main window (its menus and contact list) made
// once for the program, a recording session sink, an answerer for the boxes and modal dialogs
// the windows raise, and a message pump shaped like the program's own loop.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "dialogs/conversation.h"
#include "dialogs/message_window.h"
#include "dialogs/message_window_ids.h"
#include "net/session.h"
#include "net/session_events.h"
#include "net/session_link.h"
#include "protocol/frame.h"
#include "protocol/session_events.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "tests/win32/wide_text.h"

namespace message_test {

using Bytes = std::vector<uint8_t>;

// Takes every frame, or refuses from the `failAt`-th on (counting from 0), or refuses only
// the frame handed on as number `refuse` (counting every attempt from 0). Several frames
// handed on at once are taken all or none, as the session's sink takes them; `receipts` are
// the receipts they came with.
struct RecordingSink : FrameSink {
  std::vector<Bytes> frames;
  std::vector<SendReceipt> receipts;
  int failAt = -1;
  int refuse = -1;
  int attempts = 0;
  bool SendFrame(const uint8_t* frame, size_t size) override {
    if (attempts++ == refuse) return false;
    if (failAt >= 0 && int(frames.size()) >= failAt) return false;
    frames.emplace_back(frame, frame + size);
    StampSequence(frames.back().data());  // as the session's sink does
    return true;
  }
  bool SendFrames(const uint8_t* bytes, size_t size, const SendReceipt* receipt) override {
    const size_t before = frames.size();
    if (!FrameSink::SendFrames(bytes, size, nullptr)) {
      frames.resize(before);
      return false;
    }
    if (receipt) receipts.push_back(*receipt);
    return true;
  }
};

inline RecordingSink g_recorder;
inline bool g_connected = true;
inline FrameSink* (*g_programSinkSource)();  // the program's own, kept for the tests that use it
inline FrameSink* RecorderWhileConnected() { return g_connected ? &g_recorder : nullptr; }

// Runs what is queued for this thread as the program's loop does: the active modeless window
// gets its dialog keys first.
inline void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    HWND active = GetActiveWindow();
    if (active && IsModelessWindow(active) && IsDialogMessageW(active, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// What the session says, as the session says it: one block of events for the current session,
// queued for the main window, which takes them as the pump runs.
inline void Deliver(const std::function<void(Frontend&)>& say) {
  EventChain block;
  EventFrontend frontend(block, CurrentSessionNumber());
  say(frontend);
  QueueSessionEvents(block);
  Pump();
}

// A UTF-8 text of a test as the session hands texts on.
inline std::u16string U16(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  return std::u16string(wide.begin(), wide.end());
}

// A window's text (its UTF-16, as UTF-8).
inline std::string WindowText(HWND window) { return Utf8Of(WideWindowText(window)); }

inline std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

// The clipboard's Unicode text, in UTF-8.
inline std::string ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return Utf8Of(text);
}

// A conversation's history with the times taken out of its headers ("Bob (2:05 PM):" reads
// "Bob:"), for the tests about what the entries hold rather than when they came.
inline std::string Untimed(const std::string& shown) {
  std::string out;
  size_t start = 0;
  while (start < shown.size()) {
    size_t end = shown.find("\r\n", start);
    if (end == std::string::npos) end = shown.size();
    std::string line = shown.substr(start, end - start);
    const size_t open = line.rfind('(');
    if (line.size() >= 4 && line.compare(line.size() - 2, 2, "):") == 0 && open != std::string::npos &&
        line.find_first_of("()", open + 1) == line.size() - 2 && line.find(':', open) < line.size() - 2)
      line = line.substr(0, open > 0 && line[open - 1] == ' ' ? open - 1 : open) + ":";
    out += line;
    if (end < shown.size()) out += "\r\n";
    start = end + 2;
  }
  return out;
}
inline std::string History(HWND window) { return Untimed(ItemText(window, IDC_MESSAGE_HISTORY)); }

using Visit = std::function<void(HWND)>;
inline BOOL CALLBACK VisitOne(HWND window, LPARAM visit) {
  (*reinterpret_cast<const Visit*>(visit))(window);
  return TRUE;
}
inline void ForEachTopLevel(const Visit& visit) { EnumWindows(VisitOne, LPARAM(&visit)); }
inline void ForEachChild(HWND parent, const Visit& visit) {
  EnumChildWindows(parent, VisitOne, LPARAM(&visit));
}

inline std::string ClassOf(HWND window) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  return Utf8Of(className);
}

inline bool OfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

// The text of a message box: its static control that holds text.
inline std::string BoxText(HWND box) {
  std::string found;
  ForEachChild(box, [&](HWND child) {
    if (found.empty() && lstrcmpiA(ClassOf(child).c_str(), "Static") == 0) found = WindowText(child);
  });
  return found;
}

// While alive, every dialog of this thread that becomes active and is titled "Tovi...", or
// whose title is in `alsoAnswer`, is recorded and answered: boxes with `button`, others with
// `WM_CLOSE` after `inspect` has looked at them.
class DialogAnswerer {
 public:
  struct Seen {
    std::string title, text;
  };
  explicit DialogAnswerer(int button, std::function<void(HWND)> inspect = nullptr)
      : button_(button), inspect_(std::move(inspect)) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~DialogAnswerer() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  std::vector<Seen> seen;
  // Runs as a box is answered, with its text: what happens meanwhile, while the box is open.
  std::function<void(const std::string& text)> whileOpen;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current_) current_->Answer(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  void Answer(HWND window) {
    if (ClassOf(window) != "#32770") return;
    if (!answered_.insert(window).second) return;  // activated again while it closes
    const std::string title = WindowText(window);
    if (title == "Tovi" || title == "Tovi - Error") {
      seen.push_back({title, BoxText(window)});
      if (whileOpen) whileOpen(seen.back().text);
      PostMessageW(window, WM_COMMAND, WPARAM(button_), 0);
    } else if (inspect_ && GetWindow(window, GW_OWNER) == g_windows.mainWindow) {
      seen.push_back({title, ""});
      inspect_(window);
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
  }
  static inline DialogAnswerer* current_;
  HHOOK hook_;
  int button_;
  std::function<void(HWND)> inspect_;
  std::set<HWND> answered_;
};

// Conversation windows of this process bound to `uin`.
inline std::vector<HWND> MessageWindowsOf(uint32_t uin) {
  std::vector<HWND> found;
  ForEachTopLevel([&](HWND window) {
    if (OfThisProcess(window) && ClassOf(window) == "#32770" && GetDlgItem(window, IDC_MESSAGE_INPUT) &&
        ConversationUin(window) == uin)
      found.push_back(window);
  });
  return found;
}

// Top-level windows of this process with this title.
inline std::vector<HWND> WindowsTitled(const std::string& title) {
  std::vector<HWND> found;
  ForEachTopLevel([&](HWND window) {
    if (OfThisProcess(window) && WindowText(window) == title) found.push_back(window);
  });
  return found;
}

inline void DestroyAllDialogs() {
  std::vector<HWND> dialogs;
  ForEachTopLevel([&](HWND window) {
    if (OfThisProcess(window) && ClassOf(window) == "#32770") dialogs.push_back(window);
  });
  for (HWND window : dialogs) DestroyWindow(window);
  Pump();
}

// A conversation window made the way the contact commands make one.
inline HWND NewMessageWindow(uint32_t uin) {
  HWND window = OpenConversation(uin, true);
  Pump();
  return window;
}

// Whether a history shows `sent` whole and in order, with no paragraph longer than a rich edit
// lays out quickly (1000 UTF-16 units): the history may have a line break in place of a space,
// or one between two characters of a long word, and nothing else of its own. Both in UTF-8.
inline testing::AssertionResult ShownInShortParagraphs(const std::string& shownText,
                                                       const std::string& sentText) {
  const std::wstring shown = Wide(shownText), sent = Wide(sentText);
  size_t i = 0, j = 0, paragraph = 0;
  while (i < shown.size() || j < sent.size()) {
    const bool brokenHere = shown.compare(i, 2, L"\r\n") == 0 && sent.compare(j, 2, L"\r\n") != 0;
    if (brokenHere) {
      i += 2;
      if (j < sent.size() && sent[j] == L' ') ++j;
      paragraph = 0;
    } else if (i < shown.size() && j < sent.size() && shown[i] == sent[j]) {
      paragraph = shown[i] == L'\r' || shown[i] == L'\n' ? 0 : paragraph + 1;
      ++i;
      ++j;
    } else {
      return testing::AssertionFailure() << "the history differs at unit " << i << " (sent unit " << j
                                         << ") of " << shown.size() << " (" << sent.size() << ")";
    }
    if (paragraph > 1000)
      return testing::AssertionFailure() << "a paragraph longer than 1000 units ends at " << i;
  }
  return testing::AssertionSuccess();
}

// Each test starts connected, with an empty recorder, an empty list, no open dialogs, the
// conversation preferences at their defaults and no own Uin, so nothing goes to a history
// file unless the test gives one.
class MessageTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultPreferences(g_settings);
    g_settings.OwnUinText[0] = 0;
    g_recorder = {};
    g_connected = true;
    g_sessionFrameSinkSource = RecorderWhileConnected;
    ClearContactList();
    DestroyAllDialogs();
  }
  void TearDown() override {
    DestroyAllDialogs();
    ClearContactList();
  }
};

}  // namespace message_test
