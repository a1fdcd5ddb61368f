// The groups of the contact list in the real main window, with the session's frames taken as
// the session thread hands them on: the lines the control shows, folding, the focus that
// stays on its contact, headers that no command acts on, and renames answered in the order
// they were sent.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "dialogs/conversation.h"
#include "dialogs/message_window.h"
#include "net/session_link.h"
#include "protocol/templates.h"
#include "resources/resource_ids.h"
#include "tests/native/protocol_fakes.h"
#include "tests/win32/box_watcher.h"
#include "tests/win32/session_blocks.h"
#include "tests/win32/suite_main_window.h"
#include "tests/win32/thread_pump.h"
#include "tests/win32/wide_text.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

RecordingSink g_sink;
FrameSink* ConnectedSink() { return &g_sink; }
FrameSink* NoSession() { return nullptr; }

// A buddy record: its Uin as the name, the group and item ids, type 0, the TLVs.
ByteVector Buddy(const std::string& uin, uint16_t group, uint16_t item, const ByteVector& tlvs) {
  return Bytes().Be16(uint16_t(uin.size())).Text(uin).Be16(group).Be16(item).Be16(0).Counted(tlvs);
}
ByteVector Group(const std::string& name, uint16_t id, const ByteVector& tlvs = {}) {
  return Bytes().Be16(uint16_t(name.size())).Text(name).Be16(id).Be16(0).Be16(1).Counted(tlvs);
}
ByteVector Nickname(const std::string& text) {
  return Bytes().Tlv(0x0131, ByteVector(text.begin(), text.end()));
}
ByteVector Roster(const std::vector<ByteVector>& items) {
  Bytes data;
  data.U8(0).Be16(uint16_t(items.size()));
  for (const ByteVector& item : items) data.Raw(item);
  return Snac(0x0013, 0x0006, data.Be32(0));
}
ByteVector Presence(const std::string& uin) {
  return Snac(0x0003, 0x000B, Bytes().ByteCounted(uin).Be16(0).Be16(1).Tlv(0x0006, Hex("00 00 00 00")));
}
ByteVector RenameAnswer(uint16_t code) { return Snac(0x0013, 0x000E, Bytes().Be16(code), 0, 0x00060009); }

// Friends (1) and Work (2), the master group listing Work first; Bob waits for his
// authorization (TLV 0x0066 after his nickname).
const std::vector<ByteVector> kGroups = {Group("", 0, Hex("00 C8 00 04 00 02 00 01")), Group("Friends", 1),
                                         Group("Work", 2)};
const ByteVector kAnn = Buddy("10", 1, 0x0101, Nickname("Ann"));
const ByteVector kBob = Buddy("20", 1, 0x0102, Bytes().Raw(Nickname("Bob")).Tlv(0x0066, {}));
const ByteVector kCy = Buddy("30", 2, 0x0201, Nickname("Cy"));

class ContactGroupsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { OpenSuiteMainWindow(100, 100, 160, 320); }
  static void TearDownTestSuite() { CloseSuiteMainWindow(); }
  void SetUp() override {
    g_sessionFrameSinkSource = ConnectedSink;
    g_sink.frames.clear();
    SessionBlocks run;
    std::vector<ByteVector> items = kGroups;
    items.insert(items.end(), {kAnn, kBob, kCy});
    run.blocks = {{Roster(items), Presence("20")}};
    ASSERT_TRUE(DeliverBlocks(run));
  }
  void TearDown() override {
    ClearContactList();
    g_sessionFrameSinkSource = NoSession;
  }

  static void Deliver(const std::vector<ByteVector>& frames) {
    SessionBlocks run;
    run.blocks = {SessionBlock()};
    run.blocks[0].frames = frames;
    ASSERT_TRUE(DeliverBlocks(run));
  }
  // The lines as the control gives them.
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const int count = int(SendMessageW(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0));
    for (int line = 0; line < count; ++line) {
      wchar_t text[64] = L"";
      LVITEMW item = {};
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(g_windows.contactList, LVM_GETITEMTEXTW, WPARAM(line), LPARAM(&item));
      lines.push_back(Utf8Of(text));
    }
    return lines;
  }
  static int LineOf(const std::string& text) {
    const std::vector<std::string> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return int(i);
    return -1;
  }
  static void Focus(int line) {
    ListView_SetItemState(g_windows.contactList, line, LVIS_FOCUSED | LVIS_SELECTED,
                          LVIS_FOCUSED | LVIS_SELECTED);
  }
  static std::string FocusedText() {
    wchar_t text[64] = L"<none>";
    ReadContactText(FocusedContact(), text, 64);
    return Utf8Of(text);
  }
  // What the control tells its parent when the line is clicked.
  static void Notify(UINT code, int line) {
    NMITEMACTIVATE click = {};
    click.hdr = {g_windows.contactList, 0, code};
    click.iItem = line;
    SendMessageW(g_windows.mainWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  }
  static void Command(int id) { SendMessageW(g_windows.mainWindow, WM_COMMAND, WPARAM(id), 0); }
  // Rename on the focused line, the text typed over the old one, Enter.
  static void Rename(const std::string& text) {
    Command(IDM_RENAME_USER);
    HWND edit = HWND(SendMessageW(g_windows.contactList, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    SetWindowTextW(edit, Wide(text).c_str());
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    PumpUntilEnded(nullptr);
  }
};

const std::vector<std::string> kShown = {"Work (0/1)", "Cy", "Friends (1/2)", "Bob", "Ann"};

TEST_F(ContactGroupsTest, HeadersCountAndFoldAndTheFocusStaysOnItsContact) {
  EXPECT_EQ(Lines(), kShown);
  Focus(LineOf("Ann"));
  Deliver({Presence("10")});  // Ann goes online: before Bob now
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Work (0/1)", "Cy", "Friends (2/2)", "Ann", "Bob"}));
  EXPECT_EQ(FocusedText(), "Ann");
  EXPECT_EQ(ListView_GetNextItem(g_windows.contactList, -1, LVNI_FOCUSED), LineOf("Ann"));

  Notify(NM_CLICK, LineOf("Friends (2/2)"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Work (0/1)", "Cy", "Friends (2/2)"}));
  EXPECT_EQ(FocusedContact(), -1) << "Ann is not shown";
  EXPECT_EQ(FindRowByUin(10), 0) << "but still listed";
  Notify(NM_CLICK, LineOf("Friends (2/2)"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Work (0/1)", "Cy", "Friends (2/2)", "Ann", "Bob"}));
}

// Letters typed into the list go to the next line that begins with them, a header's too.
TEST_F(ContactGroupsTest, TypedLettersGoToTheLineThatBeginsWithThem) {
  const struct {
    const char* typed;
    const char* focused;  // the line's text, or null: the focus stays
  } cases[] = {{"b", "Bob"}, {"f", "Friends (1/2)"}, {"A", "Ann"}, {"q", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Focus(LineOf("Cy"));
    Sleep(1100);  // a new search, not more letters of the last one
    SendMessageW(g_windows.contactList, WM_CHAR, WPARAM(c.typed[0]), 1);
    EXPECT_EQ(ListView_GetNextItem(g_windows.contactList, -1, LVNI_FOCUSED),
              LineOf(c.focused ? c.focused : "Cy"));
  }
}

// A double click on a header is the two clicks it is made of: the group is as it was, and no
// conversation opens. No command on the contacts acts on a header.
TEST_F(ContactGroupsTest, HeadersTakeNoCommandOfTheContacts) {
  const int work = LineOf("Work (0/1)");
  Notify(NM_CLICK, work);
  Notify(NM_DBLCLK, work);
  EXPECT_EQ(Lines(), kShown);
  EXPECT_EQ(FindConversation(30), nullptr);

  BoxWatcher questions("Tovi");
  Focus(work);
  for (int command : {IDM_SEND_MESSAGE, IDM_DELETE_USER, IDM_RENAME_USER}) Command(command);
  PumpUntilEnded(nullptr);
  EXPECT_EQ(HWND(SendMessageW(g_windows.contactList, LVM_GETEDITCONTROL, 0, 0)), nullptr);
  EXPECT_EQ(FindConversation(30), nullptr);
  Sleep(300);
  EXPECT_TRUE(questions.Texts().empty());
  EXPECT_TRUE(g_sink.frames.empty());
  EXPECT_EQ(Lines(), kShown);
}

// Each rename goes out as its edit; the answers come in the same order, each for its own: the
// first keeps its name, the second brings the old one back and says so, and a later rename of
// the first contact starts from the record as the server has it now. A name in any script goes
// out in UTF-8.
TEST_F(ContactGroupsTest, RenamesAreAnsweredInTheOrderTheyWereSent) {
  const ByteVector editBegin(std::begin(kEditBeginFrame), std::end(kEditBeginFrame));
  const ByteVector editEnd(std::begin(kEditEndFrame), std::end(kEditEndFrame));
  auto renameOf = [](const std::string& uin, uint16_t group, uint16_t item, const ByteVector& tlvs) {
    return Snac(0x0013, 0x0009, Buddy(uin, group, item, tlvs), 0, 0x00060009);
  };
  Focus(LineOf("Bob"));
  Rename("Robert");
  Focus(LineOf("Ann"));
  Rename("Anna");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Work (0/1)", "Cy", "Friends (1/2)", "Robert", "Anna"}));
  ByteVector robert = renameOf("20", 1, 0x0102, Bytes().Raw(Nickname("Robert")).Tlv(0x0066, {}));
  ByteVector anna = renameOf("10", 1, 0x0101, Nickname("Anna"));
  for (ByteVector* frame : {&robert, &anna}) (*frame)[2] = (*frame)[3] = 0;
  EXPECT_EQ(g_sink.Unsequenced(),
            (std::vector<ByteVector>{editBegin, robert, editEnd, editBegin, anna, editEnd}));
  EXPECT_TRUE(g_sink.Successive());

  {
    BoxWatcher refusals("Tovi - Error");
    Deliver({RenameAnswer(0x0000), RenameAnswer(0x000A)});
    for (int i = 0; i < 100 && refusals.Texts().empty(); ++i) {
      PumpUntilEnded(nullptr);
      Sleep(20);
    }
    EXPECT_EQ(refusals.Texts(), std::vector<std::string>{"The server refused to rename Ann (10) to Anna."});
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Work (0/1)", "Cy", "Friends (1/2)", "Robert", "Ann"}));

  g_sink.frames.clear();
  Focus(LineOf("Robert"));
  Rename("\u0411\u043E\u0431\u0431\u0438 \U0001F600");
  EXPECT_EQ(FocusedText(), "\u0411\u043E\u0431\u0431\u0438 \U0001F600");
  ByteVector bobby =
      renameOf("20", 1, 0x0102,
               Bytes().Tlv(0x0131, Hex("D0 91 D0 BE D0 B1 D0 B1 D0 B8 20 F0 9F 98 80")).Tlv(0x0066, {}));
  bobby[2] = bobby[3] = 0;
  EXPECT_EQ(g_sink.Unsequenced(), (std::vector<ByteVector>{editBegin, bobby, editEnd}));
}

// A rename the session could not take changes nothing on the screen.
TEST_F(ContactGroupsTest, ARenameWithoutAConnectionIsRefusedAtOnce) {
  g_sessionFrameSinkSource = NoSession;
  BoxWatcher errors("Tovi - Error");
  Focus(LineOf("Bob"));
  Rename("Robert");
  for (int i = 0; i < 100 && errors.Texts().empty(); ++i) Sleep(20);
  EXPECT_EQ(errors.Texts(), std::vector<std::string>{"The contact was not renamed: you are not connected."});
  EXPECT_EQ(Lines(), kShown);
}

}  // namespace
