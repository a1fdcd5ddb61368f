// Every text that comes from the network, on its whole way to the screen: server frames
// dispatched on a session thread as the receive loop hands them on, through the real main
// window into the real conversation, contact-list, details, Find/Add and authorization
// windows, and read back from their controls.
#include "tests/win32/win32_message_support.h"

#include <atomic>
#include <thread>

#include "dialogs/authorization_ids.h"
#include "dialogs/details.h"
#include "dialogs/details_ids.h"
#include "dialogs/find_add.h"
#include "dialogs/find_add_ids.h"
#include "protocol/protocol_state.h"
#include "tests/native/protocol_fakes.h"
#include "tests/native/received_wide_cases.h"
#include "tests/win32/session_blocks.h"

namespace {

using Block = std::vector<ByteVector>;
constexpr char kRequestTitle[] = "Authorization Request";
constexpr char kReplyTitle[] = "Authorization Reply";

// What one run of the session thread is given, and what the modal request windows it opened
// showed as their reasons.
struct SessionRun {
  std::vector<Block> blocks;
  DWORD threadId = 0;
  std::vector<std::string> modalReasons;
};

DWORD WINAPI DispatchBlocks(void* parameter) {
  auto* run = static_cast<SessionRun*>(parameter);
  SessionBlocks session;
  for (const Block& block : run->blocks) {
    session.blocks.emplace_back();
    session.blocks.back().frames = block;
  }
  QueueBlocks(session);
  return 0;
}

// The request window a type-6 message opens runs modally on the user-interface thread (this
// one), after the frame has been handed on: a watcher thread reads it and closes it as the user
// would. The windows SNAC(13,19) opens are modeless and stay.
void AnswerModalRequests(SessionRun& run) {
  for (HWND window : message_test::WindowsTitled(kRequestTitle)) {
    if (GetPropW(window, L"ToviModeless") || !IsWindowVisible(window)) continue;
    if (GetPropW(window, L"ToviRead")) continue;
    SetPropW(window, L"ToviRead", HANDLE(1));
    run.modalReasons.push_back(message_test::ItemText(window, IDC_AUTH_REASON));
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

// Runs the blocks on a session thread while this thread runs the windows, as the program's
// two threads do, then lets the boxes the blocks queued for this thread open and be answered.
void RunSession(SessionRun& run) {
  std::atomic<bool> done{false}, watched{false};
  std::thread watcher([&] {
    while (!done) {
      AnswerModalRequests(run);
      Sleep(20);
    }
    watched = true;
  });
  HANDLE thread = CreateThread(nullptr, 0, DispatchBlocks, &run, 0, &run.threadId);
  ASSERT_TRUE(thread);
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, 20, QS_ALLINPUT);
    message_test::Pump();
    if (woke == WAIT_OBJECT_0) break;
  }
  CloseHandle(thread);
  for (int i = 0; i < 25; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    message_test::Pump();
  }
  // The watcher reads this thread's windows: keep serving it until it has stopped.
  done = true;
  while (!watched) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    message_test::Pump();
  }
  watcher.join();
}

void RunBlocks(std::vector<Block> blocks) {
  SessionRun run;
  run.blocks = std::move(blocks);
  RunSession(run);
}

// The cases whose texts carry no character-set word (every path but plain messages).
std::vector<ReceivedWideCase> UnmarkedCases() {
  std::vector<ReceivedWideCase> cases;
  for (const ReceivedWideCase& c : ReceivedWideCases())
    if (c.charset == 0) cases.push_back(c);
  return cases;
}

// What the user must see of a case, as the controls are read here (their UTF-16 as UTF-8).
std::string Shown(const ReceivedWideCase& c) { return Utf8(c.shown.c_str()); }

std::string Digits(uint32_t uin) { return std::to_string(uin); }

ByteVector Incoming(uint32_t sender, uint16_t channel, const ByteVector& messageTlv) {
  return Snac(0x0004, 0x0007,
              Bytes()
                  .Be32(0x11223344)
                  .Be32(0x55667788)
                  .Be16(channel)
                  .ByteCounted(Digits(sender))
                  .Be16(0)
                  .Be16(1)
                  .Tlv(0x0006, Hex("00 00 00 00"))
                  .Raw(messageTlv));
}
ByteVector Plain(uint32_t sender, const std::string& text, uint16_t charset) {
  const ByteVector fragment = Bytes().Be16(charset).Be16(0).Text(text);
  return Incoming(sender, 1,
                  Bytes().Tlv(0x0002, Bytes().U8(5).U8(1).Counted(Hex("01")).U8(1).U8(1).Counted(fragment)));
}
ByteVector Typed(uint32_t sender, uint8_t type, const std::string& text) {
  return Incoming(
      sender, 4,
      Bytes().Tlv(0x0005,
                  Bytes().Le32(sender).U8(type).U8(0).Le16(uint16_t(text.size() + 1)).Text(text).U8(0)));
}
ByteVector FourFields(const std::string& text) {
  return Bytes().DirString(text).DirString(text).DirString(text).DirString(text);
}
ByteVector ShortInfo(const std::string& text) {
  return MetaReply(0x07DA, Bytes().Le16(0x0104).U8(0x0A).Raw(FourFields(text)));
}
ByteVector SearchResult(uint32_t uin, const std::string& text) {
  return MetaReply(0x07DA, Bytes().Le16(0x01A4).U8(0x0A).Le16(0).Le32(uin).Raw(FourFields(text)));
}
ByteVector Roster(const std::vector<std::pair<uint32_t, std::string>>& buddies) {
  Bytes records;
  uint16_t item = 1;
  for (const auto& [uin, nickname] : buddies)
    records.Be16(uint16_t(Digits(uin).size()))
        .Text(Digits(uin))
        .Be16(5)
        .Be16(item++)
        .Be16(0)
        .Counted(Bytes().Tlv(0x0131, ByteVector(nickname.begin(), nickname.end())));
  return Snac(0x0013, 0x0006, Bytes().U8(0).Be16(uint16_t(buddies.size())).Raw(records).Be32(0));
}
// SNAC(13,19) and SNAC(13,1B): the Uin, for a reply the granted byte, then the reason.
ByteVector AuthRequest(uint32_t uin, const std::string& reason) {
  return Snac(0x0013, 0x0019, Bytes().ByteCounted(Digits(uin)).Be16(uint16_t(reason.size())).Text(reason));
}
ByteVector AuthReply(uint32_t uin, const std::string& reason) {
  return Snac(0x0013, 0x001B,
              Bytes().ByteCounted(Digits(uin)).U8(1).Be16(uint16_t(reason.size())).Text(reason));
}
const std::string kAuthFields =
    "Ann\xFE"
    "A\xFE"
    "B\xFE"
    "ann@x\xFE"
    "1\xFE";

std::string History(uint32_t partner) {
  const std::vector<HWND> windows = message_test::MessageWindowsOf(partner);
  if (windows.size() != 1) return "<" + std::to_string(windows.size()) + " conversation windows>";
  return message_test::History(windows[0]);
}

// The contact list as it shows: each row's text by the Uin its record carries.
std::string RowText(uint32_t uin) {
  wchar_t text[600] = {};
  if (!ReadContactText(FindRowByUin(uin), text, 600)) return "<no row>";
  return Utf8Of(text);
}

std::string ListText(HWND list, int row, int column) {
  wchar_t text[600] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 600;
  SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  return Utf8Of(text);
}

class ReceivedTextTest : public message_test::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    g_protocol.ShortInfoTarget = 0;
    g_protocol.OwnNickname[0] = 0;
  }
};

TEST_F(ReceivedTextTest, ConversationWindowsShowEveryMessageTextAsItsSenderMeantIt) {
  // One sender per case and path: plain texts in every character set, typed and offline
  // texts (which carry none) in the others.
  const std::vector<ReceivedWideCase>& cases = ReceivedWideCases();
  Block block;
  for (uint32_t i = 0; i < cases.size(); ++i) {
    block.push_back(Plain(3000000 + i, cases[i].bytes, cases[i].charset));
    if (cases[i].charset != 0) continue;
    block.push_back(Typed(3100000 + i, 1, cases[i].bytes));
    block.push_back(OfflineMessageReply(3200000 + i, 1, cases[i].bytes));
  }
  RunBlocks({block});
  for (uint32_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (uint32_t sender : {3000000 + i, 3100000 + i, 3200000 + i}) {
      if (sender != 3000000 + i && cases[i].charset != 0) continue;
      EXPECT_EQ(History(sender), Digits(sender) + ":\r\n" + Shown(cases[i]) + "\r\n") << sender;
    }
  }
}

TEST_F(ReceivedTextTest, ContactRowsShowRosterNicknamesAndTheNicknamesOfAddedContacts) {
  const std::vector<ReceivedWideCase> cases = UnmarkedCases();
  std::vector<std::pair<uint32_t, std::string>> buddies;
  for (uint32_t i = 0; i < cases.size(); ++i) buddies.push_back({4000000 + i, cases[i].bytes});
  std::vector<Block> blocks = {{Roster(buddies)}};
  RunBlocks(blocks);
  for (uint32_t i = 0; i < cases.size(); ++i) {
    // Each reply adds the contact the Authorization Request window asked for.
    g_protocol.ShortInfoTarget = 4100000 + i;
    RunBlocks({{ShortInfo(cases[i].bytes)}});
  }
  for (uint32_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(RowText(4000000 + i), Shown(cases[i]));
    EXPECT_EQ(RowText(4100000 + i), Shown(cases[i]));
  }
}

TEST_F(ReceivedTextTest, DetailsAndSearchResultsShowTheDirectorysTexts) {
  HWND details = CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_DETAILS), g_windows.mainWindow,
                                    DetailsDialogProc, LPARAM(77));
  ASSERT_TRUE(details);
  HWND findAdd = OpenFindAddWindow();
  ASSERT_TRUE(findAdd);
  HWND results = GetDlgItem(findAdd, IDC_FIND_RESULTS);
  const std::vector<ReceivedWideCase> cases = UnmarkedCases();
  for (uint32_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    RunBlocks({{ShortInfo(cases[i].bytes), SearchResult(4200000 + i, cases[i].bytes)}});
    for (int id : {IDC_DETAILS_NICKNAME, IDC_DETAILS_FIRST, IDC_DETAILS_LAST, IDC_DETAILS_EMAIL})
      EXPECT_EQ(message_test::ItemText(details, id), Shown(cases[i])) << id;
    ASSERT_EQ(SendMessageW(results, LVM_GETITEMCOUNT, 0, 0), LRESULT(i + 1));
    EXPECT_EQ(ListText(results, int(i), 0), Digits(4200000 + i));
    for (int column = 1; column <= 4; ++column)
      EXPECT_EQ(ListText(results, int(i), column), Shown(cases[i])) << column;
  }
  DestroyWindow(details);
  DestroyWindow(findAdd);
}

TEST_F(ReceivedTextTest, TheOwnNicknameHeadsTheUsersOwnLines) {
  for (const ReceivedWideCase& c : UnmarkedCases()) {
    SCOPED_TRACE(c.name);
    g_protocol.ShortInfoTarget = 1;  // as sign-on asks for it
    RunBlocks({{ShortInfo(c.bytes)}});
    HWND window = message_test::NewMessageWindow(4300000);
    SetDlgItemTextW(window, IDC_MESSAGE_INPUT, L"hi");
    SendDlgItemMessageW(window, IDC_MESSAGE_SEND, BM_CLICK, 0, 0);
    message_test::Pump();
    EXPECT_EQ(message_test::History(window), Shown(c) + ":\r\nhi\r\n");
    DestroyWindow(window);
  }
}

TEST_F(ReceivedTextTest, AuthorizationWindowsShowTheReasonsTheyWereGiven) {
  // A request as SNAC(13,19), an answer as SNAC(13,1B), and a request that came as a type-6
  // message, online and offline (the window then runs modally on the user-interface thread).
  for (const ReceivedWideCase& c : UnmarkedCases()) {
    SCOPED_TRACE(c.name);
    SessionRun run;
    run.blocks = {{AuthRequest(4400001, c.bytes), AuthReply(4400002, c.bytes),
                   Typed(4400003, 6, kAuthFields + c.bytes),
                   OfflineMessageReply(4400004, 6, kAuthFields + c.bytes)}};
    RunSession(run);
    const std::vector<HWND> requests = message_test::WindowsTitled(kRequestTitle);
    const std::vector<HWND> replies = message_test::WindowsTitled(kReplyTitle);
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(message_test::ItemText(requests[0], IDC_AUTH_REASON), Shown(c));
    EXPECT_EQ(message_test::ItemText(replies[0], IDC_AUTH_REASON), Shown(c));
    EXPECT_EQ(run.modalReasons, (std::vector<std::string>{Shown(c), Shown(c)}));
    message_test::DestroyAllDialogs();
  }
}

TEST_F(ReceivedTextTest, LongTextsAndReasonsAreShownWhole) {
  // Each well past where a buffer of 1024 bytes would have cut it, in every form.
  std::string ascii, utf8, ansi, mixed;
  for (int i = 0; i < 4000; ++i) ascii += i % 10 == 9 ? ' ' : char('a' + i % 26);
  for (int i = 0; i < 1500; ++i) {
    utf8 += "\xC3\xBC";  // ü
    ansi += '\xFC';
  }
  for (int i = 0; i < 300; ++i) mixed += "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // x é € and an emoji
  const std::u16string wide(1500, u'\u00FC');
  const std::string reason = ascii.substr(0, 3000);
  SessionRun run;
  run.blocks = {{Plain(4500001, ascii, 0), Plain(4500002, ansi, 0), Plain(4500003, mixed, 0),
                 Plain(4500004, Utf16Be(wide), 2), Typed(4500005, 1, utf8),
                 OfflineMessageReply(4500006, 1, utf8), AuthRequest(4500007, reason),
                 Typed(4500008, 6, kAuthFields + reason),
                 OfflineMessageReply(4500009, 6, kAuthFields + reason)}};
  RunSession(run);
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4500001), "4500001:\r\n" + ascii + "\r\n"));
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4500002), "4500002:\r\n" + utf8 + "\r\n"));
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4500003), "4500003:\r\n" + mixed + "\r\n"));
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4500004), "4500004:\r\n" + utf8 + "\r\n"));
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4500005), "4500005:\r\n" + utf8 + "\r\n"));
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4500006), "4500006:\r\n" + utf8 + "\r\n"));
  const std::vector<HWND> requests = message_test::WindowsTitled(kRequestTitle);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(message_test::ItemText(requests[0], IDC_AUTH_REASON), reason);
  EXPECT_EQ(run.modalReasons, (std::vector<std::string>{reason, reason}));
}

TEST_F(ReceivedTextTest, TextsAsLongAsAFrameReachTheHistoryWholeInShortParagraphs) {
  // One paragraph that long would keep the window busy for tens of seconds.
  std::string words, word;
  for (int i = 0; i < 60000; ++i) {
    words += i % 10 == 9 ? ' ' : char('a' + i % 26);
    word += char('a' + i % 26);
  }
  RunBlocks({{Plain(4600001, words, 0), Plain(4600002, word, 0)}});
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4600001), "4600001:\r\n" + words + "\r\n"));
  EXPECT_TRUE(message_test::ShownInShortParagraphs(History(4600002), "4600002:\r\n" + word + "\r\n"));
}

}  // namespace
