// Received blocks through the real windows: texts dispatched on a second thread, as the receive
// loop hands them on, reach the conversation windows as one update per conversation and block,
// whole and in order, and never take the keyboard from the window the user is typing in.
#include "tests/win32/win32_message_support.h"

#include <map>

#include "dialogs/conversation_view.h"
#include "tests/win32/session_blocks.h"

namespace {

using message_test::ItemText;
using message_test::MessageWindowsOf;

// SNAC(04,07) on channel 1 from `uin` with one text fragment.
ByteVector Text(uint32_t uin, const std::string& text) {
  const std::string sender = std::to_string(uin);
  const ByteVector fragments =
      Bytes().U8(5).U8(1).Counted(Bytes().U8(1)).U8(1).U8(1).Counted(Bytes().Be16(0).Be16(0).Text(text));
  return Snac(0x0004, 0x0007,
              Bytes().Be32(1).Be32(2).Be16(1).ByteCounted(sender).Be16(0).Be16(0).Tlv(0x0002, fragments));
}

using Block = SessionBlock;

Block Frames(std::vector<ByteVector> frames) {
  Block block;
  block.frames = std::move(frames);
  return block;
}

// The caption flashes of each window: a flash tells the window to draw its caption anew.
std::map<HWND, int> g_flashes;
LRESULT CALLBACK CountFlashes(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_NCACTIVATE) ++g_flashes[call->hwnd];
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Receive(std::vector<Block> blocks) {
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountFlashes, nullptr, GetCurrentThreadId());
  SessionBlocks run;
  run.blocks = std::move(blocks);
  ASSERT_TRUE(DeliverBlocks(run));
  message_test::Pump();
  UnhookWindowsHookEx(hook);
}

std::string Entries(const std::string& who, const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += who + ":\r\n" + text + "\r\n";
  return all;
}

HWND OnlyWindowOf(uint32_t uin) {
  const std::vector<HWND> windows = MessageWindowsOf(uin);
  return windows.size() == 1 ? windows[0] : nullptr;
}

class MessageBlockTest : public message_test::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    g_flashes.clear();
    // The user is typing in a conversation of their own.
    typing_ = message_test::NewMessageWindow(4000);
    SetFocus(GetDlgItem(typing_, IDC_MESSAGE_INPUT));
    ASSERT_EQ(GetActiveWindow(), typing_);
  }
  void ExpectKeyboardStillWithTheUser() {
    EXPECT_EQ(GetActiveWindow(), typing_);
    EXPECT_EQ(GetFocus(), GetDlgItem(typing_, IDC_MESSAGE_INPUT));
    EXPECT_EQ(g_flashes[typing_], 0);
  }
  HWND typing_ = nullptr;
};

}  // namespace

TEST_F(MessageBlockTest, EachConversationOfABlockIsOneUpdateWithItsTextsInOrder) {
  Receive({Frames({Text(501, "a1"), Text(502, "b1"), Text(501, "a2"), Text(501, "a3")}),
           Frames({Text(501, "a4")})});
  HWND a = OnlyWindowOf(501), b = OnlyWindowOf(502);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(message_test::History(a), Entries("501", {"a1", "a2", "a3", "a4"}));
  EXPECT_EQ(message_test::History(b), Entries("502", {"b1"}));
  // One update for all of a block's texts: the two blocks may even come as one.
  EXPECT_GE(g_flashes[a], 1);
  EXPECT_LE(g_flashes[a], 2);
  EXPECT_EQ(g_flashes[b], 1);
  ExpectKeyboardStillWithTheUser();
}

TEST_F(MessageBlockTest, HeldTextsAreNeverCutNorLost) {
  // As many texts as the pane keeps entries, then a text as long as a frame can carry, and a
  // block that ends because the user went offline meanwhile: its texts were received all the
  // same. The pane keeps its most recent part: whole entries, in order, the long one whole.
  std::string longText;
  while (longText.size() < 65000) longText += "word" + std::to_string(longText.size()) + " ";
  std::vector<std::string> texts;
  Block many = Frames({Text(602, "first")});
  for (int i = 0; i + 3 < int(kPaneMostEntries); ++i) {
    texts.push_back("text " + std::to_string(i));
    many.texts.push_back({601, message_test::U16(texts.back())});
  }
  texts.push_back(longText);
  many.texts.push_back({601, message_test::U16(longText)});
  many.texts.push_back({602, u"between"});
  Block stopped = Frames({Text(602, "before the stop")});
  stopped.stale = true;
  Receive({many, stopped});
  HWND a = OnlyWindowOf(601), b = OnlyWindowOf(602);
  ASSERT_TRUE(a && b);
  const std::string shown = message_test::History(a);
  bool whole = false;
  for (size_t from = texts.size(); from-- > 0 && !whole;) {
    const std::vector<std::string> recent(texts.begin() + from, texts.end());
    whole = message_test::ShownInShortParagraphs(shown, Entries("601", recent));
  }
  EXPECT_TRUE(whole) << shown.substr(0, 200);
  EXPECT_EQ(message_test::History(b), Entries("602", {"first", "between", "before the stop"}));
  ExpectKeyboardStillWithTheUser();
}
