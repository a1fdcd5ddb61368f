// The Find/Add Contacts window made from its real template: opening, the search frame of each
// kind, adding a found person (row, five frames, the already-listed box), the window that owns
// the result list, and what happens when the frames cannot be sent.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/find_add.h"
#include "dialogs/find_add_ids.h"
#include "tests/native/hex.h"
#include "tests/win32/dialogs_support.h"
#include "tests/win32/wide_text.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

// Shown both when there is no session and when a send fails, for searching as well as for adding.
const Box kNotSent = {"Tovi - Error", "Not sent: you are not connected."};

// Opens one Find/Add window for each test and works it through messages, as a user's clicks would,
// while Found plays the part of the session delivering answers.
class FindAddTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Opened after the base setup and closed before the base teardown, so the window lives wholly
    // inside what the base class prepares.
    window_ = OpenFindAddWindow();
    ASSERT_TRUE(window_);
    list_ = GetDlgItem(window_, IDC_FIND_RESULTS);
  }
  void TearDown() override {
    // A test may have closed the window itself, hence the check. WM_CLOSE lets the window's own
    // closing code run, which also matters to where later results go.
    if (IsWindow(window_)) SendMessageW(window_, WM_CLOSE, 0, 0);
    DialogTest::TearDown();
  }

  void Command(int id) { SendMessageW(window_, WM_COMMAND, WPARAM(id), 0); }
  // BM_SETCHECK changes only the button it is sent to and does not clear the rest of the group, so
  // all three are set to leave exactly one checked.
  void Choose(int radio) {
    for (int id : {IDC_FIND_BY_UIN, IDC_FIND_BY_EMAIL, IDC_FIND_BY_NAME})
      SendDlgItemMessageW(window_, id, BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // A result row as the session writes it.
  static void Found(uint32_t uin, const std::string& nickname) {
    // No window is passed: the dialog code decides which open window's list gets the row.
    AddSearchResultRow(uin, Wide(nickname).c_str(), L"First", L"Last", L"a@b.c");
  }
  static int Rows(HWND list) { return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
  // Reads one cell as UTF-8. The row travels in wParam and the column in iSubItem; text starts
  // zeroed, so a cell that yields nothing reads as an empty string.
  static std::string Cell(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return Utf8Of(text);
  }
  // Sets only the focus bit, since stateMask limits what the message changes. Add works on the
  // focused row, so tests need no selection.
  void Focus(int row) {
    LVITEMW item = {};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
  }

  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(FindAddTest, OpensWithUinSearchAnEmptyListAndSixColumns) {
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_FIND_BY_UIN), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_FIND_BY_EMAIL), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_FIND_BY_NAME), BST_UNCHECKED);
  EXPECT_EQ(Rows(list_), 0);
  const char* titles[] = {"Uin", "Nick", "First Name", "Last Name", "Email", "Gender"};
  HWND header = HWND(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  // The header control knows the real number of columns, so a seventh would be noticed, which the
  // loop below could not do.
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
  for (int i = 0; i < 6; ++i) {
    char title[32] = {};
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    // Column text is copied into the caller's buffer, so its size has to be set again for each
    // column along with the mask.
    column.cchTextMax = sizeof title;
    ASSERT_TRUE(SendMessageW(list_, LVM_GETCOLUMNA, WPARAM(i), LPARAM(&column)));
    EXPECT_STREQ(title, titles[i]);
    EXPECT_EQ(column.cx, 50);
  }
  // Compared as a whole, so full-row selection must be the only extended list style set.
  EXPECT_EQ(SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
  // The radio buttons are one group: choosing one by the keyboard's way clears the others.
  SendDlgItemMessageA(window_, IDC_FIND_BY_NAME, BM_CLICK, 0, 0);
  // BM_CLICK runs the automatic radio button behaviour that Choose bypasses, so this shows that
  // the buttons really form one group.
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_FIND_BY_UIN), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_FIND_BY_NAME), BST_CHECKED);
}

// One search: the radio button chosen, the text put into all five fields, and the masked frame
// expected. The Uin goes out as four little-endian bytes, so 7654321, which is 0x74CBB1, appears
// as B1 CB 74 00.
struct SearchCase {
  const char* name;
  int radio;
  const char *uin, *email, *nickname, *first, *last;
  const char* frame;  // null: nothing is sent
};

// Own Uin 123456789 is 15 CD 5B 07 little-endian. The fields of the kinds not chosen are
// filled too, to show they are not read.
const SearchCase kSearches[] = {
    {"Uin field empty asks for 0", IDC_FIND_BY_UIN, "", "x@y", "n", "f", "l",
     "2A 02 ss ss 00 1E 00 15 00 02 00 00 00 07 00 02 00 01 00 10 0E 00 15 CD 5B 07 D0 07 08 00"
     " 1F 05 00 00 00 00"},
    {"Uin 7654321", IDC_FIND_BY_UIN, "7654321", "", "", "", "",
     "2A 02 ss ss 00 1E 00 15 00 02 00 00 00 07 00 02 00 01 00 10 0E 00 15 CD 5B 07 D0 07 08 00"
     " 1F 05 B1 CB 74 00"},
    {"Uin too large for a signed number asks for 0", IDC_FIND_BY_UIN, "4294967295", "", "", "", "",
     "2A 02 ss ss 00 1E 00 15 00 02 00 00 00 07 00 02 00 01 00 10 0E 00 15 CD 5B 07 D0 07 08 00"
     " 1F 05 00 00 00 00"},
    {"e-mail empty is still sent: 44 bytes", IDC_FIND_BY_EMAIL, "42", "", "n", "", "",
     "2A 02 ss ss 00 26 00 15 00 02 00 00 00 00 00 00 00 01 00 18 16 00 15 CD 5B 07 D0 07 00 03"
     " 5F 05 5E 01 03 00 01 00 00 30 02 01 00 00"},
    {"e-mail", IDC_FIND_BY_EMAIL, "", "a@b.c", "", "", "",
     "2A 02 ss ss 00 2B 00 15 00 02 00 00 00 00 00 00 00 01 00 1D 1B 00 15 CD 5B 07 D0 07 00 03"
     " 5F 05 5E 01 08 00 06 00 61 40 62 2E 63 00 30 02 01 00 00"},
    {"first name of three letters: 47 bytes", IDC_FIND_BY_NAME, "42", "x@y", "", "Bob", "",
     "2A 02 ss ss 00 29 00 15 00 02 00 00 00 00 00 00 00 01 00 1B 19 00 15 CD 5B 07 D0 07 00 03"
     " 5F 05 40 01 06 00 04 00 42 6F 62 00 30 02 01 00 00"},
    {"nickname and last name", IDC_FIND_BY_NAME, "", "", "ab", "", "Xyz",
     "2A 02 ss ss 00 32 00 15 00 02 00 00 00 00 00 00 00 01 00 24 22 00 15 CD 5B 07 D0 07 00 03"
     " 5F 05 54 01 05 00 03 00 61 62 00 4A 01 06 00 04 00 58 79 7A 00 30 02 01 00 00"},
    {"all name fields empty: nothing", IDC_FIND_BY_NAME, "42", "x@y", "", "", "", nullptr},
};

TEST_F(FindAddTest, SearchSendsTheFrameOfTheChosenKindAndClearsTheRows) {
  for (const SearchCase& c : kSearches) {
    SCOPED_TRACE(c.name);
    g_sink.frames.clear();
    // Puts a row in the list first, so that the empty list checked after the search proves it was
    // cleared.
    Found(1000, "old");
    Choose(c.radio);
    SetDlgItemTextA(window_, IDC_FIND_UIN, c.uin);
    SetDlgItemTextA(window_, IDC_FIND_EMAIL, c.email);
    SetDlgItemTextA(window_, IDC_FIND_NICKNAME, c.nickname);
    SetDlgItemTextA(window_, IDC_FIND_FIRST, c.first);
    SetDlgItemTextA(window_, IDC_FIND_LAST, c.last);
    // No box may appear in any case, not even when all name fields are empty and there is nothing
    // to ask.
    EXPECT_EQ(CatchBoxes([&] { Command(IDC_FIND_SEARCH); }), std::vector<Box>{});
    EXPECT_EQ(Rows(list_), 0);
    // An empty name search still clears the old rows; it only sends no frame.
    if (!c.frame) {
      EXPECT_TRUE(g_sink.frames.empty());
      continue;
    }
    ASSERT_EQ(g_sink.frames.size(), 1u);
    EXPECT_EQ(Masked(g_sink.frames[0]), c.frame);
  }
}

// The e-mail field keeps 63 characters and the first name 31 of the 100 typed. An e-mail frame is
// 44 bytes plus its text. A name frame is 37 bytes plus, for each filled field, 7 bytes and its
// text: "Bob" gives 37 + 7 + 3 = 47, and here it is 37 + 7 + 31 = 75.
TEST_F(FindAddTest, FieldsCutLongInputAtTheirRoom) {
  const std::string longText(100, 'q');
  Choose(IDC_FIND_BY_EMAIL);
  SetDlgItemTextA(window_, IDC_FIND_EMAIL, longText.c_str());
  Command(IDC_FIND_SEARCH);
  Choose(IDC_FIND_BY_NAME);
  SetDlgItemTextA(window_, IDC_FIND_FIRST, longText.c_str());
  Command(IDC_FIND_SEARCH);
  ASSERT_EQ(g_sink.frames.size(), 2u);
  EXPECT_EQ(g_sink.frames[0].size(), 63u + 44u);
  EXPECT_EQ(g_sink.frames[1].size(), 31u + 7u + 37u);
}

TEST_F(FindAddTest, SearchThatCannotBeSentKeepsTheRowsAndSaysSo) {
  for (auto state : {RecordingSink::kNoSession, RecordingSink::kSendFails}) {
    g_sink.state = state;
    // The Uin search is chosen by default and an empty Uin is still sent, so only the sink's state
    // can stop this search.
    Found(1000, "kept");
    // Counted after the row is added, because the rows survive and the second pass starts with the
    // one from the first.
    const int rows = Rows(list_);
    const auto boxes = CatchBoxes([&] { Command(IDC_FIND_SEARCH); });
    EXPECT_EQ(boxes, std::vector<Box>{kNotSent});
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].owner, window_);
    }
    EXPECT_EQ(Rows(list_), rows);
    EXPECT_TRUE(g_sink.frames.empty());
  }
}

TEST_F(FindAddTest, ResultRowsCarryTheUinAndLeaveGenderEmpty) {
  Found(100, "Ann");
  Found(99, "Bea");
  ASSERT_EQ(Rows(list_), 2);
  // Kept in ascending text order of the Uin column, so 100 comes before 99.
  EXPECT_EQ(Cell(list_, 0, 0), "100");
  EXPECT_EQ(Cell(list_, 1, 0), "99");
  EXPECT_EQ(Cell(list_, 0, 1), "Ann");
  EXPECT_EQ(Cell(list_, 0, 4), "a@b.c");
  EXPECT_EQ(Cell(list_, 0, 5), "");
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  // Row 1 is the person found first in time order but second by text is not assumed: the item data
  // must give 99, the same Uin as the row's text.
  item.iItem = 1;
  SendMessageW(list_, LVM_GETITEMW, 0, LPARAM(&item));
  EXPECT_EQ(item.lParam, 99);
}

// Follows one found person from the result row to the contact row and then to the server frames,
// checking that the ids stored with the contact are the ones sent.
TEST_F(FindAddTest, AddPutsTheRowInItsPlaceAndSendsFiveFrames) {
  AddContact("Zed", 30000, kImageOnline);
  AddContact("Al", 10000);
  AddContact("Carl", 20000);
  Found(1234567, "Bob");
  Focus(0);
  EXPECT_EQ(CatchBoxes([&] { Command(IDC_FIND_ADD); }), std::vector<Box>{});

  // Zed comes first although last by name, because he is online. Bob is added as offline and lands
  // by name between Al and Carl.
  EXPECT_EQ(ContactTexts(), (std::vector<std::string>{"Zed", "Al", "Bob", "Carl"}));
  int image = -1;
  ContactEntry* entry = nullptr;
  ASSERT_TRUE(ReadContactRow(FindRowByUin(1234567), nullptr, 0, &image, &entry));
  EXPECT_EQ(image, kImageOffline);
  EXPECT_EQ(entry->itemIds[0], 0x12);
  EXPECT_EQ(entry->itemIds[1], 0x34);
  // Only the first two id bytes are fixed. All four are taken from the stored entry and put into
  // the expected frame, so the row and the server must agree on the whole id.
  const std::string ids = HexOf(entry->itemIds, 4);

  ASSERT_EQ(g_sink.frames.size(), 5u);
  // An edit of the list is begun (00 11), the item is added (00 08), and the edit is ended (00
  // 12); two more frames then name the Uin. In the item, 00 0B counts the eleven bytes after it: 4
  // + 3 for the nickname "Bob" and 4 for the empty field 00 66.
  const std::vector<std::string> expected = {
      "2A 02 ss ss 00 0A 00 13 00 11 00 00 00 00 00 11",
      "2A 02 ss ss 00 26 00 13 00 08 00 00 00 06 00 08 00 07 31 32 33 34 35 36 37 " + ids +
          " 00 00 00 0B 01 31 00 03 42 6F 62 00 66 00 00",
      "2A 02 ss ss 00 0A 00 13 00 12 00 00 00 00 00 11",
      "2A 02 ss ss 00 14 00 13 00 14 00 00 00 01 00 14 07 31 32 33 34 35 36 37 00 00",
      "2A 02 ss ss 00 16 00 13 00 18 00 00 00 01 00 18 07 31 32 33 34 35 36 37 00 00 00 00",
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Masked(g_sink.frames[i]), expected[i]) << "frame " << i;
    if (i) {
      // The cast wraps the sum to 16 bits, so a step from 0xFFFF to 0 also counts as consecutive.
      EXPECT_EQ(SequenceOf(g_sink.frames[i]), uint16_t(SequenceOf(g_sink.frames[i - 1]) + 1));
    }
  }
}

// A row without a nickname shows the Uin, as every other row without one does.
TEST_F(FindAddTest, AddOfAResultWithoutANicknameShowsTheUin) {
  Found(1234567, "");
  Focus(0);
  EXPECT_EQ(CatchBoxes([&] { Command(IDC_FIND_ADD); }), std::vector<Box>{});
  // The contact row falls back to the Uin as its text, and all five frames still go out.
  EXPECT_EQ(ContactTexts(), std::vector<std::string>{"1234567"});
  ASSERT_EQ(g_sink.frames.size(), 5u);
}

// The server holds the list open for an edit that began, so it is ended even when the item
// between did not go out.
TEST_F(FindAddTest, AddWhoseItemFailsStillEndsTheEdit) {
  // Refuses the frame with index 1, the item itself, while the frames before and after it are
  // accepted.
  g_sink.refuse = 1;
  Found(1234567, "Bob");
  Focus(0);
  EXPECT_EQ(CatchBoxes([&] { Command(IDC_FIND_ADD); }), std::vector<Box>{kNotSent});
  // The begin and end frames remain. The two frames that follow a successful add are not sent for
  // a person who was not added.
  ASSERT_EQ(g_sink.frames.size(), 2u);
  EXPECT_EQ(Masked(g_sink.frames[0]), "2A 02 ss ss 00 0A 00 13 00 11 00 00 00 00 00 11");
  EXPECT_EQ(Masked(g_sink.frames[1]), "2A 02 ss ss 00 0A 00 13 00 12 00 00 00 00 00 11");
  // -1 means no contact row has this Uin.
  EXPECT_EQ(FindRowByUin(1234567), -1);
}

// A person counts as listed by Uin, not by name: the result says "Robert", yet the existing row is
// found and keeps the name "Bob".
TEST_F(FindAddTest, AddOfAListedUinShowsTheBoxAndSendsNothing) {
  AddContact("Bob", 1234567);
  Found(1234567, "Robert");
  Focus(0);
  const auto boxes = CatchBoxes([&] { Command(IDC_FIND_ADD); });
  EXPECT_EQ(boxes, (std::vector<Box>{{"Tovi - Error", "The user is already in your contact list."}}));
  if (!boxes.empty()) {
    EXPECT_EQ(boxes[0].owner, window_);
  }
  EXPECT_TRUE(g_sink.frames.empty());
  EXPECT_EQ(ContactTexts(), std::vector<std::string>{"Bob"});
}

// The found row is there but has no focus, so Add has no person to work on. It ends quietly,
// without a box.
TEST_F(FindAddTest, AddWithoutAFocusedRowDoesNothing) {
  Found(1234567, "Bob");
  EXPECT_EQ(CatchBoxes([&] { Command(IDC_FIND_ADD); }), std::vector<Box>{});
  EXPECT_TRUE(g_sink.frames.empty());
  EXPECT_TRUE(ContactTexts().empty());
}

// The row appears only once the server has been sent the new item.
TEST_F(FindAddTest, AddThatCannotBeSentShowsNoRowTheServerWasNotToldOf) {
  // Here accepted is how many frames the sink takes before it refuses the rest, and -1 sets no
  // limit. With 1, the begin frame goes and both the item and the end frame are refused, so one
  // frame is recorded. With 2 the item has gone, so the row must show even though the box still
  // reports a failure.
  const struct {
    RecordingSink::State state;
    int accepted;
    size_t framesSent;
    bool rowShown;
  } cases[] = {
      {RecordingSink::kNoSession, -1, 0, false},
      {RecordingSink::kSendFails, -1, 0, false},
      {RecordingSink::kConnected, 1, 1, false},  // the edit began, the item never went
      {RecordingSink::kConnected, 2, 2, true},   // the item went, the rest did not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", accepted " << c.accepted);
    // The last case's contact and result rows must go, or the next add could meet an already
    // listed Uin and show the other box.
    ClearContactList();
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    g_sink.frames.clear();
    g_sink.state = c.state;
    g_sink.acceptLeft = c.accepted;
    Found(1234567, "Bob");
    Focus(0);
    EXPECT_EQ(CatchBoxes([&] { Command(IDC_FIND_ADD); }), std::vector<Box>{kNotSent});
    EXPECT_EQ(g_sink.frames.size(), c.framesSent);
    EXPECT_EQ(FindRowByUin(1234567) >= 0, c.rowShown);
  }
}

TEST_F(FindAddTest, ResultsLandInTheWindowThatSearched) {
  HWND older = window_;
  HWND newer = OpenFindAddWindow();
  HWND newerList = GetDlgItem(newer, IDC_FIND_RESULTS);
  // Opening a window takes no answers from the one already open.
  Found(1111111, "Ann");
  // The first window takes the row although it has not searched yet; being open first is enough
  // until another window searches.
  EXPECT_EQ(Rows(list_), 1);
  EXPECT_EQ(Rows(newerList), 0);

  // A search from the newer window clears and fills it, and leaves the older one's rows alone.
  SendMessageW(newer, WM_COMMAND, IDC_FIND_SEARCH, 0);
  // The newer window's Uin field is empty, which still sends a question, so this search succeeds
  // and makes that window the receiver.
  EXPECT_EQ(g_sink.frames.size(), 1u);
  Found(1234567, "Bob");
  EXPECT_EQ(Rows(newerList), 1);
  EXPECT_EQ(Cell(newerList, 0, 1), "Bob");
  EXPECT_EQ(Rows(list_), 1);
  EXPECT_EQ(Cell(list_, 0, 1), "Ann");

  // A search that could not be sent changes neither window, nor where the answers go.
  g_sink.state = RecordingSink::kNoSession;
  // The older window tries to search without a session. Ownership must change only when the frame
  // has gone out, otherwise Cy below would land in the wrong list.
  EXPECT_EQ(CatchBoxes([&] { SendMessageW(older, WM_COMMAND, IDC_FIND_SEARCH, 0); }),
            std::vector<Box>{kNotSent});
  g_sink.state = RecordingSink::kConnected;
  Found(2222222, "Cy");
  // Bob and Cy: the failed search neither cleared this list nor redirected the answers.
  EXPECT_EQ(Rows(newerList), 2);
  EXPECT_EQ(Rows(list_), 1);

  // Answers that come after the searching window closed land nowhere.
  SendMessageW(newer, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(newer));
  // Closing the receiver must not hand its late answers to the older window, which never asked for
  // them.
  Found(7654321, "Late");
  EXPECT_EQ(Rows(list_), 1);
}

}  // namespace
