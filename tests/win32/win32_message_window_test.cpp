// The conversation window from the real template: its controls, binding and names, received
// and sent texts, the Enter key, layout, context menus, the edit commands and the lookup.
#include "tests/win32/win32_message_support.h"

#include <richedit.h>

#include "protocol/message_frame.h"
#include "protocol/protocol_state.h"
#include "protocol/settings.h"
#include "ui/entry_time.h"

using namespace message_test;

namespace {

constexpr uint8_t kNoIds[4] = {};
constexpr char kNotSent[] = "The message was not sent: you are not connected.";

RECT ChildRect(HWND dialog, int id) {
  RECT rect;
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void SetInput(HWND window, const std::string& text) {
  SetDlgItemTextW(window, IDC_MESSAGE_INPUT, Wide(text).c_str());
}

void ClickSend(HWND window) {
  SendDlgItemMessageW(window, IDC_MESSAGE_SEND, BM_CLICK, 0, 0);
  Pump();
}

void Receive(HWND window, const std::string& text, int64_t time = CurrentUtcSeconds()) {
  const std::wstring wide = Wide(text);
  const IncomingText received = {wide.c_str(), time};
  AppendReceivedTexts(window, &received, 1);
}

void SetNickname(const std::string& nickname) {
  const std::u16string wide = U16(nickname);
  const size_t n = std::min(wide.size(), kOwnNicknameCapacity - 1);
  wide.copy(g_protocol.OwnNickname, n);
  g_protocol.OwnNickname[n] = 0;
}

std::string TextOf(const Bytes& f) {
  const size_t p = 27 + f[26];
  return std::string(f.begin() + long(p) + 17, f.begin() + long(p + 17 + GetBe16(&f[p + 11]) - 4));
}

// Puts a text (UTF-8 here) on the clipboard as Unicode text only, as a plain editor does.
void SetClipboardText(const std::string& utf8) {
  const std::wstring text = Wide(utf8);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const size_t size = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(data), text.c_str(), size);
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
}

class MessageWindowTest : public MessageTest {};

}  // namespace

namespace {

// One control of an extended dialog template, as the resource holds it.
struct TemplateItem {
  DWORD style = 0;
  int id = 0;
  RECT place = {};  // dialog units
  std::wstring className, text;
};

struct DialogTemplate {
  DWORD style = 0;
  int width = 0, height = 0;
  std::wstring title, font;
  int points = 0;
  std::vector<TemplateItem> items;
};

// A name, or an ordinal as its class name (0x80 Button, 0x82 Static, ...).
const WORD* ReadNameOrOrdinal(const WORD* p, std::wstring* out) {
  static const wchar_t* const kKinds[] = {L"Button",  L"Edit",      L"Static",
                                          L"ListBox", L"ScrollBar", L"ComboBox"};
  if (*p == 0xFFFF) {
    const WORD ordinal = p[1];
    *out = ordinal >= 0x80 && ordinal <= 0x85 ? kKinds[ordinal - 0x80] : L"#";
    return p + 2;
  }
  *out = reinterpret_cast<const wchar_t*>(p);
  return p + out->size() + 1;
}

DialogTemplate ReadTemplate(int id) {
  DialogTemplate t;
  HRSRC found = FindResourceA(g_windows.instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (!found) return t;
  const auto* p = static_cast<const WORD*>(LockResource(LoadResource(g_windows.instance, found)));
  if (p[0] != 1 || p[1] != 0xFFFF) return t;  // only extended templates are read
  t.style = *reinterpret_cast<const DWORD*>(p + 6);
  const int count = p[8];
  t.width = short(p[11]);
  t.height = short(p[12]);
  std::wstring ignored;
  const WORD* q = ReadNameOrOrdinal(ReadNameOrOrdinal(p + 13, &ignored), &ignored);
  q = ReadNameOrOrdinal(q, &t.title);
  if (t.style & DS_SETFONT) {
    t.points = q[0];
    q = ReadNameOrOrdinal(q + 3, &t.font);  // after weight, italic and character set
  }
  for (int i = 0; i < count; ++i) {
    q = reinterpret_cast<const WORD*>((reinterpret_cast<uintptr_t>(q) + 3) & ~uintptr_t(3));
    TemplateItem item;
    item.style = *reinterpret_cast<const DWORD*>(q + 4);
    const short* r = reinterpret_cast<const short*>(q + 6);
    item.place = {r[0], r[1], r[0] + r[2], r[1] + r[3]};
    item.id = int(*reinterpret_cast<const DWORD*>(q + 10));
    q = ReadNameOrOrdinal(ReadNameOrOrdinal(q + 12, &item.className), &item.text);
    q += 1 + *q / 2;  // creation data
    t.items.push_back(item);
  }
  return t;
}

}  // namespace

TEST_F(MessageWindowTest, TemplateHoldsSixControlsInOrderWithTheirClassesStylesAndPlaces) {
  const DialogTemplate t = ReadTemplate(IDD_MESSAGE);
  // Not visible by itself: whoever opens a conversation shows it, activated or not.
  EXPECT_EQ(t.style, DWORD(DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                           WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(t.width, 224);
  EXPECT_EQ(t.height, 159);
  EXPECT_EQ(t.title, L"Nick - Uin");
  EXPECT_EQ(t.points, 8);
  EXPECT_EQ(t.font, L"MS Shell Dlg");

  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kBox = kChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;  // none is the default
  const TemplateItem expected[] = {
      {kBox | ES_READONLY, IDC_MESSAGE_HISTORY, {7, 7, 217, 65}, L"RichEdit20W", L""},
      {kBox | WS_TABSTOP, IDC_MESSAGE_INPUT, {7, 74, 217, 132}, L"RichEdit20W", L""},
      {kChild | SS_LEFT, IDC_MESSAGE_LABEL, {7, 65, 217, 73}, L"Static", L"Message:"},
      {kButton, IDC_MESSAGE_SEND, {167, 138, 217, 152}, L"Button", L"&Send"},
      {kButton, IDC_MESSAGE_CLOSE, {115, 138, 165, 152}, L"Button", L"&Close"},
      {kButton, IDC_MESSAGE_USER_MENU, {7, 138, 57, 152}, L"Button", L"User Menu"},
  };
  ASSERT_EQ(t.items.size(), std::size(expected));
  for (size_t i = 0; i < t.items.size(); ++i) {
    const TemplateItem& a = t.items[i];
    const TemplateItem& e = expected[i];
    EXPECT_EQ(a.id, e.id) << i;
    EXPECT_EQ(_wcsicmp(a.className.c_str(), e.className.c_str()), 0) << e.id;
    EXPECT_EQ(a.text, e.text) << e.id;
    EXPECT_TRUE(EqualRect(&a.place, &e.place)) << e.id;
    EXPECT_EQ(a.style, e.style) << e.id;
  }

  // The window made from it: the same controls in the same order, at the template's places
  // until the first size change, the partner bound and named, and the small icon posted at
  // creation.
  HWND window =
      CreateDialogParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_MESSAGE), nullptr, MessageWindowProc, 4321);
  ASSERT_TRUE(window);
  Pump();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(WindowText(window), "4321");
  EXPECT_EQ(FindConversation(4321), window);
  EXPECT_TRUE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  HWND child = GetWindow(window, GW_CHILD);
  for (const TemplateItem& e : expected) {
    ASSERT_TRUE(child) << "missing control " << e.id;
    EXPECT_EQ(GetDlgCtrlID(child), e.id);
    EXPECT_EQ(
        _wcsicmp(std::wstring(ClassOf(child).begin(), ClassOf(child).end()).c_str(), e.className.c_str()), 0)
        << e.id;
    RECT place = e.place;
    MapDialogRect(window, &place);
    const RECT actual = ChildRect(window, e.id);
    EXPECT_TRUE(EqualRect(&actual, &place)) << e.id;
    child = GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_FALSE(child);
  DestroyWindow(window);
}

TEST_F(MessageWindowTest, TitleIsThePartnerNameAtBindingAndKeepsItAfterwards) {
  ASSERT_TRUE(AddContactRow(L"Alice", 4001, kNoIds));
  const std::string longName(60, 'n');
  ASSERT_TRUE(AddContactRow(Wide(longName).c_str(), 4002, kNoIds));
  EXPECT_EQ(WindowText(NewMessageWindow(4001)), "Alice");
  EXPECT_EQ(WindowText(NewMessageWindow(4002)), longName.substr(0, 47));
  HWND stranger = NewMessageWindow(12345678);
  EXPECT_EQ(WindowText(stranger), "12345678");
  EXPECT_EQ(ConversationUin(stranger), 12345678u);

  Receive(stranger, "first");
  ASSERT_TRUE(AddContactRow(L"Bob", 12345678, kNoIds));  // the contact gets a row
  Receive(stranger, "second");
  EXPECT_EQ(History(stranger), "12345678:\r\nfirst\r\nBob:\r\nsecond\r\n");
  EXPECT_EQ(WindowText(stranger), "12345678");
}

// The session hands the window texts already in UTF-16: the window shows them as they are
// and never converts them a second time. (The texts here are written in UTF-8.)
TEST_F(MessageWindowTest, ReceivedTextsAreShownUnderTheNameAsTheyCome) {
  struct Case {
    const char* what;
    const char* received;
    const char* shown;
  };
  const Case cases[] = {
      {"7-bit, unit for unit", "Hi! ~{x}|@#$%^&*()_+", "Hi! ~{x}|@#$%^&*()_+"},
      {"accented letters", "caf\u00E9 cr\u00E8me", "caf\u00E9 cr\u00E8me"},
      {"letters that would read as UTF-8 if they were bytes", "caf\u00C3\u00A9", "caf\u00C3\u00A9"},
      {"Cyrillic, CJK and an emoji", "\u041F\u0440\u0438 \u65E5\u672C \U0001F600",
       "\u041F\u0440\u0438 \u65E5\u672C \U0001F600"},
      {"several lines", "one\r\ntwo", "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    HWND window = NewMessageWindow(777);
    Receive(window, c.received);
    EXPECT_EQ(History(window), std::string("777:\r\n") + c.shown + "\r\n") << c.what;
    EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_MESSAGE_INPUT)) << c.what;
    DestroyWindow(window);
  }
}

TEST_F(MessageWindowTest, ATextForAnInactiveWindowLeavesTheKeyboardWhereTheUserIs) {
  HWND other = NewMessageWindow(2);
  HWND typing = NewMessageWindow(1);  // shown last: the active one
  HWND input = GetDlgItem(typing, IDC_MESSAGE_INPUT);
  SetFocus(input);
  ASSERT_EQ(GetActiveWindow(), typing);
  Receive(other, "for the other one");
  Pump();
  EXPECT_EQ(History(other), "2:\r\nfor the other one\r\n");
  EXPECT_EQ(GetActiveWindow(), typing);
  EXPECT_EQ(GetFocus(), input);
  // A text for the window the user is in keeps them in its input box.
  SetFocus(GetDlgItem(typing, IDC_MESSAGE_HISTORY));
  Receive(typing, "for this one");
  Pump();
  EXPECT_EQ(GetFocus(), input);
  EXPECT_EQ(GetActiveWindow(), typing);
}

TEST_F(MessageWindowTest, HistoryKeepsGrowingPastTheRichEditDefaultLimit) {
  HWND window = NewMessageWindow(777);
  const std::string line(1000, 'y');
  for (int i = 0; i < 40; ++i) Receive(window, line.c_str());
  // 40 texts of 1000 characters with their headings: beyond the 32K default, which Wine does
  // not enforce but Windows does, so the limit itself is checked too.
  EXPECT_EQ(History(window).size(), 40 * (6 + 1000 + 2u));
  for (int id : {IDC_MESSAGE_HISTORY, IDC_MESSAGE_INPUT})
    EXPECT_GT(SendDlgItemMessageA(window, id, EM_GETLIMITTEXT, 0, 0), 1 << 24) << id;
  DestroyWindow(window);
}

// Enter sends and Ctrl+Enter or Shift+Enter breaks the line at the caret; with "Send with
// Enter" off, Enter and Shift+Enter break the line and Ctrl+Enter sends. (The keys as the
// program's loop hands them on; tests/e2e presses them for real.)
TEST_F(MessageWindowTest, EnterSendsOrBreaksTheLineAsTheOptionSays) {
  struct Case {
    bool sendWithEnter;
    const char* what;
    BYTE shift, control;
    bool sends;
  };
  const Case cases[] = {
      {true, "Enter", 0, 0, true},
      {true, "Shift+Enter", 0x80, 0, false},
      {true, "Ctrl+Enter", 0, 0x80, false},
      {false, "Enter", 0, 0, false},
      {false, "Shift+Enter", 0x80, 0, false},
      {false, "Ctrl+Enter", 0, 0x80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.sendWithEnter ? ", sending with Enter" : ", the old keys"));
    g_settings.SendWithEnter = c.sendWithEnter;
    SetNickname("Me");
    g_recorder = {};
    HWND window = NewMessageWindow(12345678);
    HWND input = GetDlgItem(window, IDC_MESSAGE_INPUT);
    SetInput(window, "hello world");
    CHARRANGE middle = {5, 5};
    SendMessageW(input, EM_EXSETSEL, 0, LPARAM(&middle));
    SetFocus(input);
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = c.shift;
    keys[VK_CONTROL] = c.control;
    SetKeyboardState(keys);
    PostMessageW(input, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    Pump();
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    Pump();
    if (c.sends) {
      ASSERT_EQ(g_recorder.frames.size(), 1u);
      EXPECT_EQ(TextOf(g_recorder.frames[0]), "hello world");
      EXPECT_EQ(WindowText(input), "");
      EXPECT_EQ(History(window), "Me:\r\nhello world\r\n");
    } else {
      EXPECT_EQ(WindowText(input), "hello\r\n world");
      EXPECT_TRUE(g_recorder.frames.empty());
      EXPECT_EQ(History(window), "");
    }
    EXPECT_TRUE(IsWindow(window));  // the IDOK it turns into is ignored
    DestroyWindow(window);
  }
}

TEST_F(MessageWindowTest, SendWritesTheExactFrameAndEchoesUnderTheOwnNickname) {
  SetNickname("Me");
  HWND window = NewMessageWindow(12345678);
  SetInput(window, "hi");
  ClickSend(window);
  ASSERT_EQ(g_recorder.frames.size(), 1u);
  Bytes frame = g_recorder.frames[0];
  EXPECT_NE(GetBe16(&frame[2]), 0);  // stamped
  uint8_t expected[kMessageFrameMax];
  ASSERT_EQ(
      BuildMessageFrame(expected, sizeof expected, 12345678, 0, reinterpret_cast<const uint8_t*>("hi"), 2),
      62u);
  frame[2] = frame[3] = 0;
  EXPECT_EQ(frame, Bytes(expected, expected + 62));
  EXPECT_EQ(GetBe16(&frame[4]), 56);
  EXPECT_EQ(GetBe16(&frame[37]), 15);  // TLV 2
  EXPECT_EQ(GetBe16(&frame[46]), 6);   // text fragment
  EXPECT_EQ(History(window), "Me:\r\nhi\r\n");
  EXPECT_EQ(ItemText(window, IDC_MESSAGE_INPUT), "");
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_MESSAGE_INPUT));

  SetNickname("");  // not known yet: the line starts with the colon
  SetInput(window, "again");
  ClickSend(window);
  EXPECT_EQ(History(window), "Me:\r\nhi\r\n:\r\nagain\r\n");
}

TEST_F(MessageWindowTest, AnInputOfOnlySpacesAndLineBreaksSendsNothingAndDrawsNoSequenceNumber) {
  HWND window = NewMessageWindow(12345678);
  DialogAnswerer boxes(IDOK);
  for (const char* typed : {"", " ", "\r\n", "  \r\n\r\n  "}) {
    SetInput(window, typed);
    const uint16_t before = NextSequence();
    ClickSend(window);
    EXPECT_EQ(NextSequence(), uint16_t(before + 1)) << "[" << typed << "]";
    EXPECT_EQ(WindowText(GetDlgItem(window, IDC_MESSAGE_INPUT)), typed);
  }
  EXPECT_TRUE(g_recorder.frames.empty());
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_EQ(History(window), "");
  SetInput(window, " x ");
  ClickSend(window);
  EXPECT_EQ(g_recorder.frames.size(), 1u);
}

TEST_F(MessageWindowTest, WithoutAConnectionTheTextStaysAndTheUserIsTold) {
  // Both the program's own sink (no session has started here) and a refusing one.
  for (bool programSink : {true, false}) {
    g_sessionFrameSinkSource = programSink ? g_programSinkSource : RecorderWhileConnected;
    g_connected = false;
    HWND window = NewMessageWindow(12345678);
    SetInput(window, "keep me\r\nplease");
    DialogAnswerer boxes(IDOK);
    const uint16_t before = NextSequence();
    ClickSend(window);
    EXPECT_EQ(NextSequence(), uint16_t(before + 1)) << programSink;
    EXPECT_EQ(ItemText(window, IDC_MESSAGE_INPUT), "keep me\r\nplease");
    EXPECT_EQ(History(window), "");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Tovi - Error");
    EXPECT_EQ(boxes.seen[0].text, kNotSent);
    DestroyWindow(window);
  }
}

TEST_F(MessageWindowTest, LongTextLeavesAsFramesThatJoinToTheInputAndIsEchoedOnce) {
  SetNickname("Me");
  std::string text;
  for (int line = 0; text.size() < 1200; ++line)
    text += "line " + std::to_string(line) + " of a long message\r\n";
  text.resize(1198);
  text += "\r\n";  // ends with a line break like the lines before it
  HWND window = NewMessageWindow(4242);
  SetInput(window, text);
  ClickSend(window);
  ASSERT_EQ(g_recorder.frames.size(), 3u);
  std::string joined;
  for (const Bytes& f : g_recorder.frames) {
    EXPECT_LE(TextOf(f).size(), kMessageTextMax);
    joined += TextOf(f);
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(History(window), "Me:\r\n" + text + "\r\n");
  EXPECT_EQ(ItemText(window, IDC_MESSAGE_INPUT), "");
}

TEST_F(MessageWindowTest, ALongOwnParagraphIsEchoedWholeInShortParagraphs) {
  // Pasted without a line break, as long as several history paragraphs may be.
  SetNickname("Me");
  std::string text;
  for (int i = 0; i < 6000; ++i) text += i % 10 == 9 ? ' ' : char('a' + i % 26);
  HWND window = NewMessageWindow(4242);
  SetInput(window, text);
  ClickSend(window);
  std::string joined;
  for (const Bytes& f : g_recorder.frames) joined += TextOf(f);
  EXPECT_EQ(joined, text);
  EXPECT_TRUE(ShownInShortParagraphs(History(window), "Me:\r\n" + text + "\r\n"));
}

// A text that needs several frames is handed to the connection whole or not at all: when the
// connection takes only part of it, none of it goes, nothing is echoed, and the whole text
// stays in the input box with a box that says the connection is not taking data.
TEST_F(MessageWindowTest, AConnectionThatTakesOnlyPartOfATextTakesNoneOfIt) {
  SetNickname("Me");
  const std::string text(1200, 'x');
  HWND window = NewMessageWindow(4242);
  SetInput(window, text);
  g_recorder.failAt = 1;
  DialogAnswerer boxes(IDOK);
  ClickSend(window);
  EXPECT_TRUE(g_recorder.frames.empty());
  EXPECT_EQ(History(window), "");
  EXPECT_EQ(ItemText(window, IDC_MESSAGE_INPUT), text);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text,
            "The message was not sent: the connection is not taking data. It is still in the box below.");
}

TEST_F(MessageWindowTest, LayoutFollowsTheClientAreaOfEachWindowAlone) {
  HWND window = NewMessageWindow(1);
  HWND other = NewMessageWindow(2);
  const RECT otherHistory = ChildRect(other, IDC_MESSAGE_HISTORY);
  RECT outer = {0, 0, 400, 300};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window, &client);
  ASSERT_EQ(client.right, 400);
  ASSERT_EQ(client.bottom, 300);
  struct Place {
    int id;
    RECT rect;
  };
  const Place places[] = {
      {IDC_MESSAGE_HISTORY, {11, 11, 389, 147}}, {IDC_MESSAGE_LABEL, {11, 148, 389, 162}},
      {IDC_MESSAGE_INPUT, {11, 162, 389, 256}},  {IDC_MESSAGE_USER_MENU, {12, 266, 87, 289}},
      {IDC_MESSAGE_CLOSE, {237, 266, 312, 289}}, {IDC_MESSAGE_SEND, {315, 266, 390, 289}},
  };
  for (const Place& p : places) {
    const RECT actual = ChildRect(window, p.id);
    EXPECT_TRUE(EqualRect(&actual, &p.rect))
        << p.id << ": " << actual.left << "," << actual.top << " " << actual.right - actual.left << "x"
        << actual.bottom - actual.top;
  }
  const RECT otherNow = ChildRect(other, IDC_MESSAGE_HISTORY);
  EXPECT_TRUE(EqualRect(&otherNow, &otherHistory));
}

TEST_F(MessageWindowTest, CannotBeMadeSmallerThan260By260) {
  HWND window = NewMessageWindow(1);
  MINMAXINFO limits = {};
  limits.ptMaxTrackSize = {1234, 987};
  SendMessageW(window, WM_GETMINMAXINFO, 0, LPARAM(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 260);
  EXPECT_EQ(limits.ptMinTrackSize.y, 260);
  EXPECT_EQ(limits.ptMaxTrackSize.x, 1234);  // the rest is left as it was
  SetWindowPos(window, nullptr, 0, 0, 100, 120, SWP_NOMOVE | SWP_NOZORDER);
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, 260);
  EXPECT_EQ(outer.bottom - outer.top, 260);
}

namespace {

// Records which popup menu the window tracks, and closes it at once.
struct MenuSpy {
  static inline WNDPROC original;
  static inline std::vector<HMENU> shown;
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) {
      shown.push_back(HMENU(wParam));
      PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
  }
};

std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

TEST_F(MessageWindowTest, ContextMenuOnlyOverTheTwoBoxes) {
  HWND window = NewMessageWindow(1);
  MenuSpy::original =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(MenuSpy::Proc)));
  struct Case {
    int id;  // 0: from the keyboard
    HMENU expected;
  };
  const Case cases[] = {
      {IDC_MESSAGE_INPUT, g_windows.messageEditMenu},
      {IDC_MESSAGE_HISTORY, g_windows.historyCopyMenu},
      {IDC_MESSAGE_SEND, nullptr},
      {IDC_MESSAGE_CLOSE, nullptr},
      {IDC_MESSAGE_USER_MENU, nullptr},
      {IDC_MESSAGE_LABEL, nullptr},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    MenuSpy::shown.clear();
    HWND target = c.id ? GetDlgItem(window, c.id) : GetDlgItem(window, IDC_MESSAGE_INPUT);
    RECT rect;
    GetWindowRect(target, &rect);
    const LPARAM where =
        c.id ? MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2) : LPARAM(-1);
    // As the system does: to the control under the pointer, which hands it to its parent.
    SendMessageW(target, WM_CONTEXTMENU, WPARAM(target), where);
    Pump();
    if (c.expected) {
      ASSERT_EQ(MenuSpy::shown.size(), 1u) << c.id;
      EXPECT_EQ(MenuSpy::shown[0], c.expected) << c.id;
    } else {
      EXPECT_TRUE(MenuSpy::shown.empty()) << c.id;
    }
  }
  EXPECT_EQ(MenuTexts(g_windows.historyCopyMenu), (std::vector<std::string>{"Copy", "Select All"}));
  EXPECT_EQ(MenuTexts(g_windows.messageEditMenu),
            (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "", "Select All"}));
}

TEST_F(MessageWindowTest, EditCommandsActOnTheirBox) {
  HWND window = NewMessageWindow(1);
  HWND input = GetDlgItem(window, IDC_MESSAGE_INPUT);
  auto command = [&](WPARAM id) { SendMessageW(window, WM_COMMAND, id, 0); };
  auto selection = [](HWND edit) {
    CHARRANGE range = {};
    SendMessageW(edit, EM_EXGETSEL, 0, LPARAM(&range));
    return range;
  };
  SetInput(window, "abc def");
  const CHARRANGE before = selection(input);
  command(MAKEWPARAM(IDM_EDIT_SELECT_ALL, 1));  // a notification code: not the command
  EXPECT_EQ(selection(input).cpMax, before.cpMax);
  command(IDM_EDIT_SELECT_ALL);
  EXPECT_EQ(selection(input).cpMin, 0);
  EXPECT_GE(selection(input).cpMax, 7);
  SetClipboardText("sentinel");
  command(IDM_EDIT_COPY);
  EXPECT_EQ(ClipboardText(), "abc def");
  command(IDM_EDIT_DELETE);
  EXPECT_EQ(WindowText(input), "");
  SetClipboardText("pasted");
  command(IDM_EDIT_PASTE);
  EXPECT_EQ(WindowText(input), "pasted");
  command(IDM_EDIT_SELECT_ALL);
  SetClipboardText("sentinel");
  command(IDM_EDIT_CUT);
  EXPECT_EQ(WindowText(input), "");
  EXPECT_EQ(ClipboardText(), "pasted");

  Receive(window, "from afar");
  command(IDM_HISTORY_SELECT_ALL);
  SetClipboardText("sentinel");
  command(IDM_HISTORY_COPY);
  EXPECT_EQ(Untimed(ClipboardText()), "1:\r\nfrom afar\r\n");
  EXPECT_EQ(WindowText(input), "");  // the history's commands leave the input alone
}

// Copy and paste keep every character as it is: a received text in several scripts, an emoji
// among them, copied from the history reaches the clipboard as Unicode text and comes back
// whole when pasted into the input, where nothing is added; so does a text another program put
// on the clipboard.
TEST_F(MessageWindowTest, CopyAndPasteKeepEveryCharacter) {
  HWND window = NewMessageWindow(1);
  HWND input = GetDlgItem(window, IDC_MESSAGE_INPUT);
  auto command = [&](WPARAM id) { SendMessageW(window, WM_COMMAND, id, 0); };
  const std::string text =
      "\u03A9\u03BC\u03AD\u03B3\u03B1 \u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C "
      "\u0645\u0631\u062D\u0628\u0627 caf\u00E9 \U0001F600";
  Receive(window, text);
  command(IDM_HISTORY_SELECT_ALL);
  command(IDM_HISTORY_COPY);
  EXPECT_EQ(Untimed(ClipboardText()), "1:\r\n" + text + "\r\n");
  command(IDM_EDIT_PASTE);
  EXPECT_EQ(Untimed(WindowText(input)), "1:\r\n" + text + "\r\n");
  command(IDM_EDIT_SELECT_ALL);
  command(IDM_EDIT_DELETE);
  SetClipboardText(text);
  command(IDM_EDIT_PASTE);
  EXPECT_EQ(WindowText(input), text);
  command(IDM_EDIT_SELECT_ALL);
  command(IDM_EDIT_CUT);
  EXPECT_EQ(ClipboardText(), text);
}

TEST_F(MessageWindowTest, OnlyCloseEndsTheWindow) {
  HWND window = NewMessageWindow(1);
  for (int id : {IDOK, IDCANCEL, 40013, 40003}) {
    SendMessageW(window, WM_COMMAND, WPARAM(id), 0);
    Pump();
    EXPECT_TRUE(IsWindow(window)) << id;
  }
  EXPECT_TRUE(g_recorder.frames.empty());
  SendDlgItemMessageA(window, IDC_MESSAGE_CLOSE, BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  HWND second = NewMessageWindow(2);
  SendMessageW(second, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(second));
}

// The loop gives the dialog keys to the window that is active when the key comes: a caption
// flash of another window takes nothing from it.
TEST_F(MessageWindowTest, DialogKeysGoToTheActiveWindow) {
  HWND first = NewMessageWindow(1);
  HWND second = NewMessageWindow(2);
  ASSERT_EQ(GetActiveWindow(), second);
  auto tab = [](HWND window) {
    SetFocus(GetDlgItem(window, IDC_MESSAGE_INPUT));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    Pump();
    return GetParent(GetFocus());
  };
  EXPECT_EQ(tab(second), second);
  EXPECT_NE(GetFocus(), GetDlgItem(second, IDC_MESSAGE_INPUT));  // Tab moved on
  SendMessageW(first, WM_NCACTIVATE, TRUE, 0);
  SendMessageW(first, WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(tab(second), second);
  SetActiveWindow(first);
  EXPECT_EQ(tab(first), first);
}

TEST_F(MessageWindowTest, ConversationsAreFoundByTheirPartnersUin) {
  HWND a = NewMessageWindow(111);
  HWND b = NewMessageWindow(222);
  EXPECT_EQ(FindConversation(222), b);
  EXPECT_EQ(FindConversation(111), a);
  EXPECT_EQ(FindConversation(333), nullptr);
  EXPECT_EQ(OpenConversation(222, true), b);  // the open one, not a second
  EXPECT_EQ(ConversationUin(b), 222u);
  EXPECT_EQ(ConversationUin(g_windows.mainWindow), 0u);
  DestroyWindow(a);
  EXPECT_EQ(FindConversation(111), nullptr);
}

// What became of a text the window handed over: written, nothing more is said; never sent (the
// session ended before its bytes were written), the history says which text did not go.
TEST_F(MessageWindowTest, ATextTheConnectionNeverWroteIsNamedInTheHistory) {
  SetNickname("Me");
  HWND window = NewMessageWindow(4343);
  for (const char* text : {"this one went", "this one did not\r\nsecond line"}) {
    SetInput(window, text);
    ClickSend(window);
  }
  ASSERT_EQ(g_recorder.receipts.size(), 2u);
  EXPECT_EQ(g_recorder.receipts[0].conversation, 4343u);
  auto tell = [](EventKind kind, const SendReceipt& receipt) {
    EventChain events;
    events.Add(kind, 0, receipt.conversation, receipt.entry);
    QueueSessionEvents(events);
    Pump();
  };
  tell(EventKind::kTextWritten, g_recorder.receipts[0]);
  tell(EventKind::kTextNotSent, g_recorder.receipts[0]);  // answered already: nothing
  tell(EventKind::kTextNotSent, g_recorder.receipts[1]);
  EXPECT_EQ(History(window),
            "Me:\r\nthis one went\r\nMe:\r\nthis one did not\r\nsecond line\r\n"
            "Not sent, the connection ended first: \"this one did not...\"\r\n");
}
