// Conversations that last, through the real windows and the session's events: the time in
// every entry's header, the history file written and read back, the recent past set apart,
// the preference that keeps nothing, a history that cannot be written, the pane's bound, the
// typing notices both ways, the sounds and the User Menu with its History window.
#include <richedit.h>

#include "app/status_commands.h"
#include "dialogs/conversation_view.h"
#include "dialogs/history_window.h"
#include "dialogs/history_window_ids.h"
#include "protocol/message_frame.h"
#include "protocol/protocol_state.h"
#include "protocol/senders.h"
#include "protocol/typing.h"
#include "tests/win32/history_folders.h"
#include "tests/win32/win32_message_support.h"
#include "ui/entry_time.h"
#include "ui/sounds.h"
#include "util/text.h"

using namespace message_test;
using namespace history_test;

namespace {

constexpr uint32_t kOwn = 3000017;
constexpr uint8_t kNoIds[4] = {};
// 2024-06-01 09:30 GMT: a text left while the user was away.
constexpr int64_t kLeftAt = 1717234200;
// The line under the recent past: 16 dashes, in UTF-8 as the tests read the pane.
const std::string kPastLine = [] {
  std::string line;
  for (int i = 0; i < 16; ++i) line += "\u2014";
  return line;
}();

// An entry's time as its header shows it, read now.
std::string Stamp(int64_t time) {
  wchar_t shown[64];
  FormatEntryTime(time, CurrentUtcSeconds(), shown, 64);
  return Utf8Of(shown);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Whether the header line names `name` at a time from `from` to `to` (seconds).
bool HeaderAt(const std::string& line, const std::string& name, int64_t from, int64_t to) {
  for (int64_t t = from; t <= to; ++t)
    if (line == name + " (" + Stamp(t) + "):") return true;
  return false;
}

void SetNickname(const std::u16string& nickname) {
  const size_t n = std::min(nickname.size(), kOwnNicknameCapacity - 1);
  nickname.copy(g_protocol.OwnNickname, n);
  g_protocol.OwnNickname[n] = 0;
}

void Type(HWND window, const std::string& text) {
  SetDlgItemTextW(window, IDC_MESSAGE_INPUT, Wide(text).c_str());
  Pump();
}

void ClickSend(HWND window) {
  SendDlgItemMessageW(window, IDC_MESSAGE_SEND, BM_CLICK, 0, 0);
  Pump();
}

void Tell(EventKind kind, const SendReceipt& receipt) {
  EventChain events;
  events.Add(kind, 0, receipt.conversation, receipt.entry);
  QueueSessionEvents(events);
  Pump();
}

std::vector<int> g_sounds;
void RecordSound(int resource) { g_sounds.push_back(resource); }

// The colour the pane draws the character at `at` in: its own (the window's text colour) or
// the one given.
bool AutoColour(HWND pane, LONG at, COLORREF* colour) {
  CHARRANGE one = {at, at + 1};
  SendMessageW(pane, EM_EXSETSEL, 0, LPARAM(&one));
  CHARFORMAT2W format = {};
  format.cbSize = sizeof format;
  SendMessageW(pane, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
  *colour = format.crTextColor;
  return (format.dwEffects & CFE_AUTOCOLOR) != 0;
}

// Each test has its own Uin's history folder, empty at its start and gone at its end, and
// the sounds recorded instead of played.
class ConversationTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    folder = AppData() + L"\\Tovi\\History\\" + std::to_wstring(kOwn);
    RemoveTree(folder);
    CopyText(g_settings.OwnUinText, "3000017");
    g_sounds.clear();
    SetSoundOutput(RecordSound);
  }
  void TearDown() override {
    MessageTest::TearDown();
    SetSoundOutput(nullptr);
    RemoveTree(folder);
  }
  std::wstring FileOf(uint32_t contact) { return folder + L"\\" + std::to_wstring(contact) + L".txt"; }
  std::wstring folder;
};

}  // namespace

TEST_F(ConversationTest, EveryHeaderCarriesItsTimeAndAStoredTextTheTimeItWasSent) {
  ASSERT_TRUE(AddContactRow(L"Bob", 5001, kNoIds));
  SetNickname(u"Me");
  HWND window = NewMessageWindow(5001);
  const int64_t before = CurrentUtcSeconds();
  Deliver([](Frontend& session) {
    session.OnText(5001, u"as it comes", 0);
    session.OnText(5001, u"left for you", kLeftAt);
  });
  Type(window, "mine");
  ClickSend(window);
  const int64_t after = CurrentUtcSeconds();
  const std::vector<std::string> lines = Lines(ItemText(window, IDC_MESSAGE_HISTORY));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(HeaderAt(lines[0], "Bob", before, after)) << lines[0];
  EXPECT_EQ(lines[1], "as it comes");
  // Not today: the date with the time, both in the prefix's zone.
  EXPECT_EQ(lines[2], "Bob (" + Stamp(kLeftAt) + "):");
  EXPECT_NE(Stamp(kLeftAt).find("2024"), std::string::npos) << Stamp(kLeftAt);
  EXPECT_EQ(lines[3], "left for you");
  EXPECT_TRUE(HeaderAt(lines[4], "Me", before, after)) << lines[4];
  EXPECT_EQ(lines[5], "mine");
}

TEST_F(ConversationTest, ShownAndSentEntriesBecomeHistoryOnceTheirBytesWentOut) {
  ASSERT_TRUE(AddContactRow(L"Bob", 5002, kNoIds));
  SetNickname(u"Me");
  const int64_t before = CurrentUtcSeconds();
  Deliver([](Frontend& session) { session.OnText(5002, u"hello", 0); });
  Deliver([](Frontend& session) { session.OnText(5002, u"left", kLeftAt); });
  ASSERT_NE(FindConversation(5002), nullptr);
  HWND window = FindConversation(5002);
  Type(window, "went\r\nwhole");
  ClickSend(window);
  Type(window, "never went");
  ClickSend(window);
  const int64_t after = CurrentUtcSeconds();
  ASSERT_EQ(g_recorder.receipts.size(), 2u);
  // Sent but not written yet: no history.
  std::vector<Entry> kept = Whole(kOwn, 5002);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_GE(kept[0].time, before);
  EXPECT_LE(kept[0].time, after);
  EXPECT_EQ(kept[1], (Entry{kLeftAt, HistoryDirection::kIn, u"Bob", u"left"}));
  EXPECT_EQ(kept[0], (Entry{kept[0].time, HistoryDirection::kIn, u"Bob", u"hello"}));

  Tell(EventKind::kTextNotSent, g_recorder.receipts[1]);
  Tell(EventKind::kTextWritten, g_recorder.receipts[0]);
  Tell(EventKind::kTextWritten, g_recorder.receipts[0]);  // answered already: nothing more
  kept = Whole(kOwn, 5002);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].direction, HistoryDirection::kOut);
  EXPECT_EQ(kept[2].name, u"Me");
  EXPECT_EQ(kept[2].text, u"went\r\nwhole");
  EXPECT_GE(kept[2].time, before);
  EXPECT_LE(kept[2].time, after);
  EXPECT_EQ(Untimed(ItemText(window, IDC_MESSAGE_HISTORY)),
            "Bob:\r\nhello\r\nBob:\r\nleft\r\nMe:\r\nwent\r\nwhole\r\nMe:\r\nnever went\r\n"
            "Not sent, the connection ended first: \"never went...\"\r\n");
}

TEST_F(ConversationTest, AClosedWindowsTextStillBecomesHistoryWhenItsBytesGoOut) {
  SetNickname(u"Me");
  HWND window = NewMessageWindow(5003);
  Type(window, "sent, then closed");
  ClickSend(window);
  DestroyWindow(window);
  ASSERT_EQ(g_recorder.receipts.size(), 1u);
  Tell(EventKind::kTextWritten, g_recorder.receipts[0]);
  const std::vector<Entry> kept = Whole(kOwn, 5003);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].text, u"sent, then closed");
}

TEST_F(ConversationTest, AWindowOpensWithTheLastThirtyEntriesInALighterColourAboveALine) {
  for (int i = 0; i < 40; ++i) {
    const std::u16string text =
        u"line " + std::u16string(1, char16_t(u'A' + i % 26)) + u" " + std::u16string(size_t(i % 3), u'x');
    ASSERT_TRUE(
        AppendHistoryEntry(kOwn, 5004,
                           View({kLeftAt + i * 60, i % 2 ? HistoryDirection::kOut : HistoryDirection::kIn,
                                 i % 2 ? u"Me" : u"Bob", text})));
  }
  HWND window = NewMessageWindow(5004);
  std::string past;
  for (int i = 10; i < 40; ++i)
    past += std::string(i % 2 ? "Me (" : "Bob (") + Stamp(kLeftAt + i * 60) + "):\r\nline " +
            char('A' + i % 26) + " " + std::string(size_t(i % 3), 'x') + "\r\n";
  EXPECT_EQ(ItemText(window, IDC_MESSAGE_HISTORY), past + kPastLine + "\r\n");

  Deliver([](Frontend& session) { session.OnText(5004, u"new", 0); });
  const std::string shown = ItemText(window, IDC_MESSAGE_HISTORY);
  ASSERT_EQ(shown.compare(0, past.size() + kPastLine.size() + 2, past + kPastLine + "\r\n"), 0);
  EXPECT_EQ(Untimed(shown.substr(past.size() + kPastLine.size() + 2)), "5004:\r\nnew\r\n");
  // The past and its line in the lighter colour, the new part in the window's own.
  HWND pane = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  COLORREF colour = 0;
  const LONG pastChars = LONG(Lines(past).size()) + LONG(past.size() - 2 * Lines(past).size());
  for (LONG at : {LONG(0), pastChars / 2, pastChars + 3}) {
    EXPECT_FALSE(AutoColour(pane, at, &colour)) << at;
    EXPECT_EQ(colour, GetSysColor(COLOR_GRAYTEXT)) << at;
  }
  EXPECT_TRUE(AutoColour(pane, pastChars + 18, &colour));
}

TEST_F(ConversationTest, WithKeepHistoryOffNothingIsWrittenOrRecalled) {
  ASSERT_TRUE(AppendHistoryEntry(kOwn, 5005, View({kLeftAt, HistoryDirection::kIn, u"Bob", u"before"})));
  const std::string file = ReadAll(FileOf(5005));
  g_settings.KeepHistory = false;
  SetNickname(u"Me");
  Deliver([](Frontend& session) {
    session.OnText(5005, u"not kept", 0);
    session.OnText(5006, u"not kept either", 0);
  });
  HWND window = FindConversation(5005);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(History(window), "5005:\r\nnot kept\r\n");  // no recent past either
  Type(window, "mine");
  ClickSend(window);
  ASSERT_EQ(g_recorder.receipts.size(), 1u);
  Tell(EventKind::kTextWritten, g_recorder.receipts[0]);
  EXPECT_EQ(ReadAll(FileOf(5005)), file);
  EXPECT_EQ(ReadAll(FileOf(5006)), "<no file>");
}

// A folder in the file's place takes no history: the window says so once, and the
// conversation goes on, shown and sent as ever.
TEST_F(ConversationTest, AHistoryThatCannotBeWrittenIsSaidOnceAndTheConversationGoesOn) {
  ASSERT_TRUE(CreateDirectoryW((AppData() + L"\\Tovi").c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(CreateDirectoryW((AppData() + L"\\Tovi\\History").c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(FileOf(5007).c_str(), nullptr));
  SetNickname(u"Me");
  Deliver([](Frontend& session) { session.OnText(5007, u"one", 0); });
  Deliver([](Frontend& session) { session.OnText(5007, u"two", 0); });
  HWND window = FindConversation(5007);
  ASSERT_NE(window, nullptr);
  Type(window, "three");
  ClickSend(window);
  ASSERT_EQ(g_recorder.frames.size(), 1u);
  Tell(EventKind::kTextWritten, g_recorder.receipts[0]);
  EXPECT_EQ(History(window),
            "5007:\r\none\r\nHistory could not be saved.\r\n5007:\r\ntwo\r\nMe:\r\nthree\r\n");
}

// However much comes, the pane keeps only its most recent part, from the start of an entry.
TEST_F(ConversationTest, ThePaneKeepsOnlyItsMostRecentEntries) {
  g_settings.KeepHistory = false;
  HWND window = NewMessageWindow(5008);
  // Entries of two paragraphs (a history line holds 1000 units at most), so that the characters
  // reach their bound before the entries do.
  const std::string line(990, 'y');
  int sent = 0;
  for (int block = 0; block < 4; ++block) {
    Deliver([&](Frontend& session) {
      for (int i = 0; i < 200; ++i, ++sent)
        session.OnText(5008, U16(std::to_string(sent) + " " + line + " " + line).c_str(), 0);
    });
  }
  HWND pane = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_NUMCHARS, 1200};
  const LRESULT length = SendMessageW(pane, EM_GETTEXTLENGTHEX, WPARAM(&how), 0);
  EXPECT_LE(length, kPaneMost);
  EXPECT_GE(length, kPaneKept - 2000);
  const std::vector<std::string> lines = Lines(History(window));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "5008:");  // an entry's start
  EXPECT_EQ(lines[lines.size() - 2], std::to_string(sent - 1) + " " + line);
  EXPECT_EQ(lines.back(), line);
  EXPECT_FALSE(SendMessageW(pane, EM_CANUNDO, 0, 0));
}

// Short texts are bounded by their count too: a rich edit holds kilobytes for every paragraph,
// so the pane keeps its last entries however few characters they hold.
TEST_F(ConversationTest, ThePaneKeepsOnlyItsMostRecentEntriesHoweverShort) {
  g_settings.KeepHistory = false;
  HWND window = NewMessageWindow(5020);
  const int total = int(kPaneMostEntries) + 500;
  for (int sent = 0; sent < total;) {
    Deliver([&](Frontend& session) {
      for (int i = 0; i < 100; ++i, ++sent) session.OnText(5020, U16(std::to_string(sent)).c_str(), 0);
    });
  }
  const std::vector<std::string> lines = Lines(History(window));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "5020:");
  const size_t entries = lines.size() / 2;
  EXPECT_LE(entries, kPaneMostEntries);
  EXPECT_GE(entries, kPaneKeptEntries);
  EXPECT_EQ(lines[lines.size() - 2], "5020:");
  EXPECT_EQ(lines.back(), std::to_string(total - 1));
  EXPECT_EQ(lines[1], std::to_string(total - int(entries)));
}

// Texts of every script go to the history file as UTF-8 (7-bit text byte for byte) and come
// back from it into the pane of the next window opened with the contact.
TEST_F(ConversationTest, EveryScriptComesBackFromTheHistoryFileIntoTheNextWindow) {
  const std::vector<std::string> texts = {"Привет, как дела?", "日本語のテキスト、中文", "Emoji 😀 ok",
                                          "plain 7-bit ~!@#$%^&*()"};
  HWND window = NewMessageWindow(5024);
  Deliver([&](Frontend& session) {
    for (const std::string& text : texts) session.OnText(5024, U16(text).c_str(), 0);
  });
  DestroyWindow(window);
  Pump();
  const std::string file = ReadAll(FileOf(5024));
  for (const std::string& text : texts)
    EXPECT_NE(file.find(":\r\n  " + text + "\r\n"), std::string::npos) << text;
  window = NewMessageWindow(5024);
  std::string past;
  for (const std::string& text : texts) past += "5024:\r\n" + text + "\r\n";
  EXPECT_EQ(History(window), past + kPastLine + "\r\n");
}

// The longest text laid into a history pane at once, in characters, while it is watched.
size_t g_longestInsertion;
LRESULT CALLBACK MeasureInsertions(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == EM_REPLACESEL && call->lParam &&
      GetDlgCtrlID(call->hwnd) == IDC_MESSAGE_HISTORY)
    g_longestInsertion = std::max(g_longestInsertion, wcslen(reinterpret_cast<const wchar_t*>(call->lParam)));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

size_t LongestInsertion(const std::function<void()>& run) {
  g_longestInsertion = 0;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, MeasureInsertions, nullptr, GetCurrentThreadId());
  run();
  UnhookWindowsHookEx(hook);
  return g_longestInsertion;
}

// Thousands of texts that come while the window is busy arrive as one update, and a history's
// last 30 entries may be long ones: the pane is given only what its bound keeps (a rich edit
// keeps the memory of all it once held), and the history file gets every text.
TEST_F(ConversationTest, APaneIsGivenOnlyWhatItsBoundKeepsAndTheHistoryGetsAll) {
  HWND window = nullptr;
  const int total = 5000;
  const size_t burst = LongestInsertion([&] {
    window = NewMessageWindow(5022);
    Deliver([&](Frontend& session) {
      for (int i = 0; i < total; ++i) session.OnText(5022, U16("text " + std::to_string(i)).c_str(), 0);
    });
  });
  // Each entry is a header line and its text: at most the kept entries' lines went in.
  EXPECT_LE(burst, kPaneKeptEntries * 40);
  std::vector<std::string> lines = Lines(History(window));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.size() / 2, kPaneKeptEntries);
  EXPECT_EQ(lines.back(), "text " + std::to_string(total - 1));
  const std::vector<Entry> kept = Whole(kOwn, 5022);
  ASSERT_EQ(kept.size(), size_t(total));
  EXPECT_EQ(kept.front().text, u"text 0");
  EXPECT_EQ(kept.back().text, U16("text " + std::to_string(total - 1)));

  // A recent past of 30 entries of 8000 characters each (as long as a server's messages go).
  const std::u16string line(999, u'p');
  for (int i = 0; i < int(kRecentPastEntries); ++i) {
    std::u16string text = U16(std::to_string(i));
    for (int k = 0; k < 8; ++k) text += u"\n" + line;
    ASSERT_TRUE(AppendHistoryEntry(kOwn, 5023, View({kLeftAt + i, HistoryDirection::kIn, u"Bob", text})));
  }
  const size_t past = LongestInsertion([&] { window = NewMessageWindow(5023); });
  EXPECT_LE(past, size_t(kPaneKept) + 2000);
  lines = Lines(History(window));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Bob:");  // an entry's start
  EXPECT_EQ(lines[lines.size() - 10], std::to_string(kRecentPastEntries - 1));
  EXPECT_EQ(lines.back(), kPastLine);
}

TEST_F(ConversationTest, APartnersTypingShowsAboveTheInputUntilItEnds) {
  ASSERT_TRUE(AddContactRow(L"Bob", 5009, kNoIds));
  HWND window = NewMessageWindow(5009);
  auto label = [&] { return ItemText(window, IDC_MESSAGE_LABEL); };
  auto notice = [](uint32_t uin, TypingNotice n) { Deliver([&](Frontend& s) { s.OnTypingNotice(uin, n); }); };
  EXPECT_EQ(label(), "Message:");
  notice(5009, TypingNotice::kBegun);
  EXPECT_EQ(label(), "Bob is typing\u2026");
  notice(5009, TypingNotice::kTyped);  // paused, the text still there
  EXPECT_EQ(label(), "Bob is typing\u2026");
  notice(5009, TypingNotice::kFinished);
  EXPECT_EQ(label(), "Message:");
  notice(5009, TypingNotice::kBegun);
  Deliver([](Frontend& s) { s.OnText(5009, u"done", 0); });  // the text itself ends it
  EXPECT_EQ(label(), "Message:");
  notice(5009, TypingNotice::kBegun);
  SendMessageW(window, WM_TIMER, 2, 0);  // ten seconds with no notice
  EXPECT_EQ(label(), "Message:");
  notice(5010, TypingNotice::kBegun);  // nobody has a window for it: none opens
  EXPECT_EQ(FindConversation(5010), nullptr);
}

TEST_F(ConversationTest, TypingToAnOnlineContactTellsThemBegunThenFinishedAtMostOnceASecond) {
  ASSERT_TRUE(AddContactRow(L"Bob", 5011, kNoIds));
  ASSERT_TRUE(AddContactRow(L"Eve", 5012, kNoIds));  // offline
  ASSERT_TRUE(SetContactPresence(5011, kImageOnline, false));
  auto notice = [](uint32_t uin, TypingNotice n) {
    uint8_t frame[kTypingNoticeFrameMax];
    const size_t size = BuildTypingNoticeFrame(frame, sizeof frame, uin, n);
    return Bytes(frame, frame + size);
  };
  auto unsequenced = [] {
    std::vector<Bytes> frames = g_recorder.frames;
    for (Bytes& f : frames) f[2] = f[3] = 0;
    return frames;
  };
  HWND offline = NewMessageWindow(5012);
  for (char c : std::string("abc"))
    PostMessageW(GetDlgItem(offline, IDC_MESSAGE_INPUT), WM_CHAR, WPARAM(c), 1);
  Pump();
  EXPECT_TRUE(g_recorder.frames.empty());

  HWND window = NewMessageWindow(5011);
  HWND input = GetDlgItem(window, IDC_MESSAGE_INPUT);
  SetFocus(input);
  for (char c : std::string("hi")) PostMessageW(input, WM_CHAR, WPARAM(c), 1);
  Pump();
  ASSERT_EQ(unsequenced(), std::vector<Bytes>{notice(5011, TypingNotice::kBegun)});
  ClickSend(window);
  // The text at once; "finished" a second after "begun", when the timer says it is due.
  ASSERT_EQ(g_recorder.frames.size(), 2u);
  const DWORD until = GetTickCount() + 3000;
  while (g_recorder.frames.size() < 3 && GetTickCount() < until) {
    Sleep(20);
    Pump();
  }
  uint8_t text[kMessageFrameMax];
  const size_t size =
      BuildMessageFrame(text, sizeof text, 5011, 0, reinterpret_cast<const uint8_t*>("hi"), 2);
  EXPECT_EQ(unsequenced(), (std::vector<Bytes>{notice(5011, TypingNotice::kBegun), Bytes(text, text + size),
                                               notice(5011, TypingNotice::kFinished)}));
}

TEST_F(ConversationTest, AReceivedTextSoundsUnlessItsWindowIsTheOneInFrontOrSoundsAreOff) {
  HWND other = NewMessageWindow(5013);
  ASSERT_TRUE(SetForegroundWindow(other) || GetForegroundWindow() == other);
  Deliver([](Frontend& s) { s.OnText(5014, u"while you look elsewhere", 0); });
  EXPECT_EQ(g_sounds, std::vector<int>{IDR_SOUND_MESSAGE});
  g_sounds.clear();
  Deliver([](Frontend& s) { s.OnText(5013, u"where you look", 0); });
  EXPECT_TRUE(g_sounds.empty());
  g_settings.PlaySounds = false;
  Deliver([](Frontend& s) { s.OnText(5014, u"sounds off", 0); });
  EXPECT_TRUE(g_sounds.empty());
}

TEST_F(ConversationTest, AContactComingOnlineSoundsButNotTheSignOnsFirstBurst) {
  for (uint32_t uin : {5021u, 5022u, 5023u, 5024u}) ASSERT_TRUE(AddContactRow(L"c", uin, kNoIds));
  Deliver([](Frontend& s) {
    s.OnSignedOn(0);
    s.OnPresence(5021, kImageOnline, false);
  });
  Deliver([](Frontend& s) { s.OnPresence(5022, kImageAway, false); });  // the burst goes on
  EXPECT_TRUE(g_sounds.empty());
  Sleep(3200);  // the burst is over once the presences pause
  Deliver([](Frontend& s) { s.OnPresence(5023, kImageOnline, false); });
  EXPECT_EQ(g_sounds, std::vector<int>{IDR_SOUND_ONLINE});
  g_sounds.clear();
  Deliver([](Frontend& s) {
    s.OnPresence(5023, kImageAway, false);  // online already: no arrival
    s.OnPresence(5021, kImageOffline, false);
  });
  EXPECT_TRUE(g_sounds.empty());
  g_settings.PlaySounds = false;
  Deliver([](Frontend& s) { s.OnPresence(5024, kImageOnline, false); });
  EXPECT_TRUE(g_sounds.empty());
  GoOffline(g_windows.mainWindow);
  Pump();
}

namespace {

// Records the popup menus the window tracks and what they hold, and closes each at once.
struct UserMenuSpy {
  static inline WNDPROC original;
  static inline std::vector<std::vector<std::string>> shown;
  static inline std::vector<bool> addEnabled;
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) {
      HMENU menu = HMENU(wParam);
      std::vector<std::string> texts;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, UINT(i), text, int(std::size(text)), MF_BYPOSITION);
        texts.push_back(Utf8Of(text));
      }
      shown.push_back(texts);
      addEnabled.push_back(!(GetMenuState(menu, IDM_USER_ADD, MF_BYCOMMAND) & MF_GRAYED));
      PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
  }
};

std::string g_details;
HWND g_detailsOwner;
// Records the details window's title and owner as it opens, and closes it.
LRESULT CALLBACK CloseDetails(int code, WPARAM wParam, LPARAM lParam) {
  HWND dialog = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && g_details.empty() && WindowText(dialog).rfind("User Details", 0) == 0) {
    g_details = WindowText(dialog);
    g_detailsOwner = GetWindow(dialog, GW_OWNER);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(ConversationTest, TheUserMenuOffersHistoryDetailsAddingAStrangerAndTheUin) {
  ASSERT_TRUE(AddContactRow(L"Bob", 5031, kNoIds));
  for (uint32_t uin : {5031u, 5032u}) {
    HWND window = NewMessageWindow(uin);
    UserMenuSpy::original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(UserMenuSpy::Proc)));
    UserMenuSpy::shown.clear();
    UserMenuSpy::addEnabled.clear();
    SendDlgItemMessageW(window, IDC_MESSAGE_USER_MENU, BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(UserMenuSpy::shown.size(), 1u) << uin;
    EXPECT_EQ(UserMenuSpy::shown[0],
              (std::vector<std::string>{"&History", "User &Details", "&Add to list", "&Copy Uin"}));
    EXPECT_EQ(UserMenuSpy::addEnabled[0], uin == 5032u) << "only a sender the list does not hold";
    SendMessageW(window, WM_COMMAND, IDM_USER_COPY_UIN, 0);
    EXPECT_EQ(ClipboardText(), std::to_string(uin));
  }
  // Adding the stranger asks the directory for them; the reply adds them (the pending addition).
  g_protocol.ShortInfoTarget = 0;
  SendMessageW(FindConversation(5032), WM_COMMAND, IDM_USER_ADD, 0);
  EXPECT_EQ(g_protocol.ShortInfoTarget.load(), 5032u);
  ASSERT_EQ(g_recorder.frames.size(), 1u);
  RecordingSink expected;
  SendShortInfoRequest(expected, kOwn, 5032);
  Bytes sent = g_recorder.frames[0];
  sent[2] = sent[3] = 0;
  expected.frames[0][2] = expected.frames[0][3] = 0;
  EXPECT_EQ(sent, expected.frames[0]);
  g_protocol.ShortInfoTarget = 0;

  // User Details: the details window, owned by the conversation, about its partner.
  g_details.clear();
  g_detailsOwner = nullptr;
  HHOOK hook = SetWindowsHookExW(WH_CBT, CloseDetails, nullptr, GetCurrentThreadId());
  HWND window = FindConversation(5031);
  SendMessageW(window, WM_COMMAND, IDM_USER_INFO, 0);
  Pump();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_details, "User Details for Bob (5031)");
  EXPECT_EQ(g_detailsOwner, window);
}

TEST_F(ConversationTest, TheHistoryWindowShowsTheWholeFileAndFindsInIt) {
  ASSERT_TRUE(AddContactRow(L"Bob", 5041, kNoIds));
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(AppendHistoryEntry(
        kOwn, 5041,
        View({kLeftAt + i, HistoryDirection::kIn, u"Bob",
              i == 3 || i == 45 ? u"a needle here" : u"hay " + std::u16string(1, u'a' + i % 26)})));
  HWND conversation = NewMessageWindow(5041);
  SendMessageW(conversation, WM_COMMAND, IDM_USER_HISTORY, 0);
  Pump();
  const std::vector<HWND> windows = WindowsTitled("History - Bob");
  ASSERT_EQ(windows.size(), 1u);
  HWND history = windows[0];
  HWND box = GetDlgItem(history, IDC_HISTORY_TEXT);
  const std::string all = Untimed(WindowText(box));
  std::string expected;
  for (int i = 0; i < 50; ++i)
    expected += std::string("Bob:\r\n") +
                (i == 3 || i == 45 ? "a needle here" : "hay " + std::string(1, char('a' + i % 26))) + "\r\n";
  EXPECT_EQ(all, expected);
  EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & ES_READONLY);
  // Opened again: the same window.
  SendMessageW(conversation, WM_COMMAND, IDM_USER_HISTORY, 0);
  Pump();
  EXPECT_EQ(WindowsTitled("History - Bob").size(), 1u);

  auto find = [&](const char* what) {
    SetDlgItemTextW(history, IDC_HISTORY_FIND, Wide(what).c_str());
    SendDlgItemMessageW(history, IDC_HISTORY_FIND_NEXT, BM_CLICK, 0, 0);
    Pump();
    CHARRANGE found = {};
    SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&found));
    wchar_t text[64] = {};
    TEXTRANGEW range = {found, text};
    if (found.cpMax - found.cpMin < 63) SendMessageW(box, EM_GETTEXTRANGE, 0, LPARAM(&range));
    return std::make_pair(found.cpMin, Utf8Of(text));
  };
  const auto first = find("NEEDLE");  // as written or not
  EXPECT_EQ(first.second, "needle");
  const auto second = find("needle");
  EXPECT_EQ(second.second, "needle");
  EXPECT_GT(second.first, first.first);
  EXPECT_EQ(find("needle").first, first.first);  // from the start again
  EXPECT_EQ(ItemText(history, IDC_HISTORY_NOT_FOUND), "");
  find("no such words");
  EXPECT_EQ(ItemText(history, IDC_HISTORY_NOT_FOUND), "Not found.");
  DestroyWindow(history);
}

// A history longer than the box shows is shown from an entry on, under a line that says
// where the whole of it is.
TEST_F(ConversationTest, TheHistoryWindowShowsTheRecentPartOfALongHistoryAndNamesItsFile) {
  const std::u16string line(998, u'h');
  const int entries = int(kHistoryWindowMost / 1000) + 300;
  for (int i = 0; i < entries; ++i)
    ASSERT_TRUE(AppendHistoryEntry(kOwn, 5051, View({kLeftAt + i, HistoryDirection::kIn, u"Bob", line})));
  ASSERT_TRUE(
      AppendHistoryEntry(kOwn, 5051, View({kLeftAt + entries, HistoryDirection::kIn, u"Bob", u"the last"})));
  HWND history = OpenHistoryWindow(5051);
  ASSERT_NE(history, nullptr);
  Pump();
  const std::string shown = WindowText(GetDlgItem(history, IDC_HISTORY_TEXT));
  DestroyWindow(history);
  const std::string first = "Earlier entries are in the history file, " + Utf8Of(FileOf(5051)) + "\r\n";
  ASSERT_EQ(shown.compare(0, first.size(), first), 0) << shown.substr(0, 200);
  EXPECT_EQ(shown.compare(first.size(), 5, "Bob ("), 0) << "an entry's header comes next";
  EXPECT_LE(shown.size(), first.size() + kHistoryWindowMost + 2 * entries);
  EXPECT_GT(shown.size(), kHistoryWindowMost / 2);
  EXPECT_EQ(shown.substr(shown.size() - 10), "the last\r\n");
}
