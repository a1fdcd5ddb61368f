// The session's events as the windows get them: each handler's notice becomes an owned record
// with a copy of its data, in order, and the block dispatcher hands the frames of a block to
// the handlers until the session is stopped.
#include <gtest/gtest.h>

#include "protocol/block_dispatch.h"
#include "tests/native/protocol_fakes.h"

namespace {

TEST(SessionEvents, EachNoticeIsARecordWithACopyOfItsData) {
  EventChain chain;
  EventFrontend frontend(chain, 7);
  std::u16string text = u"h\u00E9llo \U0001F600";
  const uint8_t ids[4] = {0, 5, 0, 9};
  frontend.OnRosterContact(u"\u0411\u043E\u0431", 22, ids);
  frontend.OnText(22, text.c_str(), 1717234200);
  text = u"changed";  // the record keeps what it was given
  frontend.OnDetails(u"n", u"", u"l", u"e@x");
  frontend.OnPresence(22, kImageAway, true);
  frontend.OnSignedOn(0x0100);
  const ByteVector reply = Snac(0x0013, 0x001B, Bytes().ByteCounted("22").U8(1).Be16(0));
  frontend.OnAuthReply(reply.data());
  EXPECT_TRUE(frontend.SignedOn());

  std::vector<std::string> seen;
  for (const SessionEvent* e = chain.First(); e && e->kind != EventKind::kAuthReply; e = e->next) {
    EXPECT_EQ(e->session, 7u);
    seen.push_back(std::to_string(int(e->kind)) + " " + std::to_string(e->uin) + " " +
                   std::to_string(e->value) + (e->takesUcs2 ? " ucs2 " : " ") + Utf8(e->Text(0)) + "|" +
                   Utf8(e->Text(1)) + "|" + Utf8(e->Text(2)) + "|" + Utf8(e->Text(3)) + "|" +
                   Utf8(e->Text(4)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0 22 0 \u0411\u043E\u0431||||",
                                            "2 22 1717234200 h\u00E9llo \U0001F600||||", "7 0 0 n||l|e@x|",
                                            "1 22 3 ucs2 ||||", "6 0 256 ||||"}));
  const SessionEvent* last = chain.First();
  while (last->next) last = last->next;
  EXPECT_EQ(ByteVector(last->Data(), last->Data() + last->size), reply);
  EXPECT_EQ(ByteVector(chain.First()->itemIds, chain.First()->itemIds + 4), ByteVector(ids, ids + 4));
}

// A session's side of the receive loop: the dispatcher over recording fakes, and its stream.
struct Receiving {
  RecordingSink sink;
  Settings settings{};
  ProtocolState state;
  std::atomic<bool> stopped{false};
  BlockDispatcher dispatcher{sink, settings, state, 3, nullptr, stopped};
  FrameStream stream;
  bool Feed(const ByteVector& bytes) { return stream.Feed(bytes.data(), bytes.size(), dispatcher); }
};

TEST(BlockDispatcher, HandsFramesToTheHandlersUntilStopped) {
  Receiving r;
  const ByteVector offline = Snac(0x0003, 0x000C, Bytes().ByteCounted("22").Be16(0).Be16(0));
  EXPECT_TRUE(r.Feed(offline));
  ASSERT_FALSE(r.dispatcher.Events().Empty());
  EXPECT_EQ(r.dispatcher.Events().First()->kind, EventKind::kPresence);
  EXPECT_EQ(r.dispatcher.Events().First()->session, 3u);
  r.dispatcher.Events().Free();

  r.stopped = true;  // the user went offline: the rest is not handed on
  EXPECT_FALSE(r.Feed(offline));
  EXPECT_TRUE(r.dispatcher.Events().Empty());
  EXPECT_FALSE(r.dispatcher.SaidGoodbye());
}

TEST(BlockDispatcher, KeepsTheGoodbyesCode) {
  Receiving r;
  r.Feed(Hex("2A 04 00 01 00 06 00 09 00 02 00 01"));
  EXPECT_TRUE(r.dispatcher.SaidGoodbye());
  EXPECT_EQ(r.dispatcher.GoodbyeCodeGiven(), 0x0001);
}

}  // namespace
