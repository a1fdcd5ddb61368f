// The commands on the focused contact and the main window's handling of what the session
// hands over, through the real main window: one conversation window per Uin, Delete User on
// the wire, the details and authorization windows they open.
#include "tests/win32/win32_message_support.h"

#include "app/contact_commands.h"
#include "dialogs/authorization_ids.h"
#include "dialogs/details_ids.h"
#include "protocol/delete_item_frame.h"
#include "protocol/settings.h"

using namespace message_test;

namespace {

constexpr uint8_t kNoIds[4] = {};
constexpr char kNotDeleted[] = "The contact was not deleted: you are not connected.";
// The question names the contact as the list shows it, with its Uin.
constexpr char kConfirmAl[] = "Delete Al (123) from your contact list?";
constexpr char kConfirm[] = "Delete Eve (1) from your contact list?";

void Command(int id) {
  SendMessageW(g_windows.mainWindow, WM_COMMAND, WPARAM(id), 0);
  Pump();
}

void Focus(uint32_t uin) {
  LVITEMW item = {};
  item.stateMask = item.state = LVIS_FOCUSED;
  ASSERT_NE(FindRowByUin(uin), -1);
  SendMessageW(g_windows.contactList, LVM_SETITEMSTATE, WPARAM(FindRowByUin(uin)), LPARAM(&item));
  ASSERT_EQ(FocusedContact(), FindRowByUin(uin));
}

void Incoming(uint32_t uin, const char* text) {
  Deliver([&](Frontend& session) { session.OnText(uin, U16(text).c_str(), 0); });
}

std::vector<std::string> RowTexts() {
  std::vector<std::string> texts;
  for (int row = -1;
       (row = int(SendMessageW(g_windows.contactList, LVM_GETNEXTITEM, WPARAM(row), LVNI_ALL))) != -1;) {
    wchar_t text[64];
    ReadContactText(row, text, 64);
    texts.push_back(Utf8Of(text));
  }
  return texts;
}

class ContactCommandTest : public MessageTest {};

}  // namespace

TEST_F(ContactCommandTest, IncomingTextsOpenOneWindowPerUin) {
  Incoming(5551, "hello");
  ASSERT_EQ(MessageWindowsOf(5551).size(), 1u);
  HWND window = MessageWindowsOf(5551)[0];
  EXPECT_EQ(FindConversation(5551), window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(WindowText(window), "5551");  // bound before the text arrived
  Incoming(5551, "again");
  EXPECT_EQ(MessageWindowsOf(5551), std::vector<HWND>{window});
  EXPECT_EQ(History(window), "5551:\r\nhello\r\n5551:\r\nagain\r\n");
  Incoming(5552, "someone else");
  EXPECT_EQ(MessageWindowsOf(5552).size(), 1u);
  EXPECT_EQ(MessageWindowsOf(5551), std::vector<HWND>{window});
  EXPECT_EQ(FindConversation(5552), MessageWindowsOf(5552)[0]);
}

TEST_F(ContactCommandTest, AWindowOpenedByAReceivedTextAppearsWithoutActivation) {
  ASSERT_TRUE(AddContactRow(L"Dave", 7002, kNoIds));
  Focus(7002);
  Command(IDM_SEND_MESSAGE);  // the user's own command opens and activates the window
  ASSERT_EQ(MessageWindowsOf(7002).size(), 1u);
  HWND typing = MessageWindowsOf(7002)[0];
  EXPECT_EQ(GetActiveWindow(), typing);
  HWND input = GetDlgItem(typing, IDC_MESSAGE_INPUT);
  SetFocus(input);

  Incoming(5553, "a new sender");
  ASSERT_EQ(MessageWindowsOf(5553).size(), 1u);
  HWND opened = MessageWindowsOf(5553)[0];
  EXPECT_TRUE(IsWindowVisible(opened));
  EXPECT_EQ(History(opened), "5553:\r\na new sender\r\n");
  EXPECT_EQ(GetActiveWindow(), typing);
  EXPECT_EQ(GetFocus(), input);
}

TEST_F(ContactCommandTest, SendMessageOpensTheFocusedContactsWindowOnce) {
  Command(IDM_SEND_MESSAGE);  // empty list, no focused row
  ASSERT_TRUE(AddContactRow(L"Carol", 7001, kNoIds));
  ASSERT_TRUE(AddContactRow(L"Dave", 7002, kNoIds));
  Command(IDM_SEND_MESSAGE);  // rows, but none focused yet
  EXPECT_TRUE(MessageWindowsOf(7001).empty());
  EXPECT_TRUE(MessageWindowsOf(7002).empty());
  EXPECT_TRUE(MessageWindowsOf(0).empty());

  Focus(7002);
  Command(IDM_SEND_MESSAGE);
  ASSERT_EQ(MessageWindowsOf(7002).size(), 1u);
  HWND window = MessageWindowsOf(7002)[0];
  EXPECT_EQ(WindowText(window), "Dave");
  Command(IDM_SEND_MESSAGE);
  NMHDR doubleClick = {g_windows.contactList, 0, UINT(NM_DBLCLK)};
  SendMessageW(g_windows.mainWindow, WM_NOTIFY, 0, LPARAM(&doubleClick));
  Pump();
  EXPECT_EQ(MessageWindowsOf(7002), std::vector<HWND>{window});
  EXPECT_TRUE(MessageWindowsOf(7001).empty());
}

TEST_F(ContactCommandTest, DeleteUserTellsTheServerThenRemovesTheRowAndSorts) {
  const uint8_t ids[4] = {0x12, 0x34, 0x56, 0x78};
  // Added without sorting: only the command's own sort puts them in order.
  ASSERT_TRUE(AddContactRow(L"Carl", 9001, kNoIds));
  ASSERT_TRUE(AddContactRow(L"Al", 123, ids));
  ASSERT_TRUE(AddContactRow(L"Bob", 9002, kNoIds));
  ASSERT_TRUE(AddContactRow(L"Aaron", 9003, kNoIds));
  Focus(123);
  DialogAnswerer boxes(IDOK);
  Command(IDM_DELETE_USER);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "Tovi");
  EXPECT_EQ(boxes.seen[0].text, kConfirmAl);

  ASSERT_EQ(g_recorder.frames.size(), 3u);
  const Bytes begin = {0x2A, 0x02, 0, 0, 0x00, 0x0A, 0x00, 0x13, 0x00, 0x11, 0, 0, 0, 0, 0, 0x11};
  const Bytes end = {0x2A, 0x02, 0, 0, 0x00, 0x0A, 0x00, 0x13, 0x00, 0x12, 0, 0, 0, 0, 0, 0x11};
  const Bytes deletion = {0x2A, 0x02, 0,    0,    0x00, 0x1B, 0x00, 0x13, 0x00, 0x0A, 0x00,
                          0x00, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x03, '1',  '2',  '3',  0x12,
                          0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x04, 0x01, 0x31, 0x00, 0x00};
  const Bytes expected[] = {begin, deletion, end};
  const uint16_t first = GetBe16(&g_recorder.frames[0][2]);
  for (size_t i = 0; i < 3; ++i) {
    Bytes frame = g_recorder.frames[i];
    EXPECT_EQ(GetBe16(&frame[2]), uint16_t(first + i)) << i;  // consecutive numbers, in order
    frame[2] = frame[3] = 0;
    EXPECT_EQ(frame, expected[i]) << i;
  }
  EXPECT_EQ(FindRowByUin(123), -1);
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Aaron", "Bob", "Carl"}));
}

TEST_F(ContactCommandTest, DeleteUserKeepsTheRowWhenCancelledUnfocusedOrNotConnected) {
  struct Case {
    const char* what;
    bool focused, connected;
    int answer;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"cancelled", true, true, IDCANCEL, {kConfirm}},
      {"no focused row", false, true, IDOK, {}},
      {"not connected", true, false, IDOK, {kNotDeleted}},
  };
  for (const Case& c : cases) {
    ClearContactList();
    ASSERT_TRUE(AddContactRow(L"Eve", 1, kNoIds));
    if (c.focused) Focus(1);
    g_connected = c.connected;
    g_recorder = {};
    DialogAnswerer boxes(c.answer);
    const uint16_t before = NextSequence();
    Command(IDM_DELETE_USER);
    std::vector<std::string> texts;
    for (const auto& seen : boxes.seen) texts.push_back(seen.text);
    EXPECT_EQ(texts, c.boxes) << c.what;
    EXPECT_TRUE(g_recorder.frames.empty()) << c.what;
    EXPECT_EQ(NextSequence(), uint16_t(before + 1)) << c.what;
    EXPECT_NE(FindRowByUin(1), -1) << c.what;
  }
}

TEST_F(ContactCommandTest, DeleteUserLosingTheConnectionKeepsTheRow) {
  ASSERT_TRUE(AddContactRow(L"Eve", 1, kNoIds));
  Focus(1);
  for (int failAt : {0, 1}) {  // the edit start refused, or the deletion itself
    g_recorder = {};
    g_recorder.failAt = failAt;
    DialogAnswerer boxes(IDOK);
    Command(IDM_DELETE_USER);
    ASSERT_EQ(boxes.seen.size(), 2u) << failAt;
    EXPECT_EQ(boxes.seen[1].title, "Tovi - Error");
    EXPECT_EQ(boxes.seen[1].text, kNotDeleted);
    EXPECT_NE(FindRowByUin(1), -1) << failAt;
  }
}

// The session ends while the question is open (the list empties as the drop is taken): the
// answer OK is told that nothing was deleted, rather than doing nothing without a word.
TEST_F(ContactCommandTest, DeleteUserConfirmedAsTheSessionDropsSaysItWasNotDeleted) {
  ASSERT_TRUE(AddContactRow(L"Eve", 1, kNoIds));
  Focus(1);
  DialogAnswerer boxes(IDOK);
  boxes.whileOpen = [](const std::string& text) {
    if (text != kConfirm) return;
    g_connected = false;
    ClearContactList();
  };
  Command(IDM_DELETE_USER);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[0].text, kConfirm);
  EXPECT_EQ(boxes.seen[1].title, "Tovi - Error");
  EXPECT_EQ(boxes.seen[1].text, kNotDeleted);
  EXPECT_TRUE(g_recorder.frames.empty());
}

// The server holds the list open for an edit that began, so the edit is ended even when the
// deletion between did not go out.
TEST_F(ContactCommandTest, DeleteUserWhoseDeletionFailsStillEndsTheEdit) {
  ASSERT_TRUE(AddContactRow(L"Eve", 1, kNoIds));
  Focus(1);
  g_recorder.refuse = 1;
  DialogAnswerer boxes(IDOK);
  Command(IDM_DELETE_USER);
  ASSERT_EQ(g_recorder.frames.size(), 2u);
  EXPECT_EQ(GetBe16(&g_recorder.frames[0][8]), 0x0011);
  EXPECT_EQ(GetBe16(&g_recorder.frames[1][8]), 0x0012);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, kNotDeleted);
  EXPECT_NE(FindRowByUin(1), -1);
}

// One person in two groups: deleting one row deletes that row's item and leaves the other.
TEST_F(ContactCommandTest, DeleteUserOfOneOfAContactsTwoRowsDeletesThatRowOnly) {
  const uint8_t first[4] = {0x00, 0x05, 0x00, 0x01}, second[4] = {0x00, 0x06, 0x00, 0x02};
  ASSERT_TRUE(AddContactRow(L"Bob", 123, first));
  ASSERT_TRUE(AddContactRow(L"Robert", 123, second));
  SortContactList();
  LVITEMW item = {};
  item.stateMask = item.state = LVIS_FOCUSED;
  SendMessageW(g_windows.contactList, LVM_SETITEMSTATE, WPARAM(FindRowByItemIds(second)), LPARAM(&item));
  DialogAnswerer boxes(IDOK);
  Command(IDM_DELETE_USER);
  ASSERT_EQ(g_recorder.frames.size(), 3u);
  const Bytes& deletion = g_recorder.frames[1];
  EXPECT_EQ(Bytes(deletion.begin() + 21, deletion.begin() + 25), Bytes(second, second + 4));
  EXPECT_EQ(RowTexts(), std::vector<std::string>{"Bob"});
  EXPECT_NE(FindRowByItemIds(first), -1);
}

// A double click on a row opens its conversation; one on the empty space under the rows opens
// none, whichever row had the focus before.
TEST_F(ContactCommandTest, DoubleClickOpensTheRowClickedAndEmptySpaceNothing) {
  ASSERT_TRUE(AddContactRow(L"Al", 5551, kNoIds));
  ASSERT_TRUE(AddContactRow(L"Bob", 5552, kNoIds));
  SortContactList();
  Pump();
  RECT row = {};
  row.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(g_windows.contactList, LVM_GETITEMRECT, WPARAM(FindRowByUin(5552)), LPARAM(&row)));
  RECT client;
  GetClientRect(g_windows.contactList, &client);
  const auto doubleClick = [](int x, int y) {
    SendMessageW(g_windows.contactList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(g_windows.contactList, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SendMessageW(g_windows.contactList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(g_windows.contactList, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  };
  doubleClick((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  EXPECT_EQ(MessageWindowsOf(5552).size(), 1u);
  EXPECT_EQ(FocusedContact(), FindRowByUin(5552));
  DestroyAllDialogs();

  doubleClick(client.right / 2, client.bottom - 4);
  EXPECT_TRUE(MessageWindowsOf(5551).empty());
  EXPECT_TRUE(MessageWindowsOf(5552).empty());
}

TEST_F(ContactCommandTest, ViewUserDetailsAsksForTheFocusedContact) {
  lstrcpynA(g_settings.OwnUinText, "123456789", sizeof g_settings.OwnUinText);
  ASSERT_TRUE(AddContactRow(L"Frank", 777, kNoIds));
  std::string shownUin;
  {
    DialogAnswerer dialogs(IDOK, [&](HWND dialog) { shownUin = ItemText(dialog, IDC_DETAILS_UIN); });
    Command(IDM_USER_DETAILS);  // nothing focused: no window, nothing asked
    EXPECT_TRUE(dialogs.seen.empty());
    EXPECT_TRUE(g_recorder.frames.empty());
    Focus(777);
    Command(IDM_USER_DETAILS);
    ASSERT_EQ(dialogs.seen.size(), 1u);
  }
  EXPECT_EQ(shownUin, "777");
  ASSERT_EQ(g_recorder.frames.size(), 1u);
  const Bytes& request = g_recorder.frames[0];
  ASSERT_EQ(request.size(), 36u);
  EXPECT_EQ(GetLe32(&request[22]), 123456789u);  // own Uin
  EXPECT_EQ(GetLe32(&request[32]), 777u);        // the contact asked about
}

// A second request from the same person brings up the window already open; the reply window
// says whether the authorization was granted.
TEST_F(ContactCommandTest, AuthorizationNoticesOpenAWindowPerRequesterAndTheReplySaysWhich) {
  // SNAC(13,19) and (13,1B) from Uin 12345, with a short reason.
  const uint8_t request[] = {0x2A, 0x02, 0x00, 0x01, 0x00, 0x17, 0x00, 0x13, 0x00, 0x19,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, '1',  '2',  '3',
                             '4',  '5',  0x00, 0x03, 'p',  'l',  's',  0x00, 0x00};
  const uint8_t reply[] = {0x2A, 0x02, 0x00, 0x01, 0x00, 0x15, 0x00, 0x13, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x05, '1',  '2',  '3',  '4',  '5',  0x01, 0x00, 0x02, 'o',  'k'};
  Deliver([&](Frontend& session) {
    session.OnAuthRequest(request);
    session.OnAuthRequest(request);
    session.OnAuthReply(reply);
  });
  const auto requests = WindowsTitled("Authorization Request");
  EXPECT_EQ(requests.size(), 1u);
  for (HWND window : requests) EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  const auto replies = WindowsTitled("Authorization Reply");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ItemText(replies[0], IDC_AUTH_RESULT), "Authorization granted.");
}
