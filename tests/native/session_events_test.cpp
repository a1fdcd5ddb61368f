// The session's events as the windows get them: each handler's notice becomes an owned record
// with a copy of its data, in order, and the block dispatcher hands the frames of a block to
// the handlers until the session is stopped.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/block_dispatch.h"
#include "tests/native/protocol_fakes.h"

namespace {

TEST(SessionEvents, EachNoticeIsARecordWithACopyOfItsData) {
  EventChain chain;
  EventFrontend frontend(chain, 7);
  std::u16string text = u"h\u00E9llo \U0001F600";
  const uint8_t ids[4] = {0, 5, 0, 9};
  frontend.OnRosterContact(u"\u0411\u043E\u0431", 22, ids, nullptr, 0);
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

TEST(SessionEvents, TheGroupsTheirOrderAndARenamesAnswer) {
  EventChain chain;
  EventFrontend frontend(chain, 7);
  const uint16_t order[] = {3, 1, 2};
  frontend.OnRosterGroup(3, u"Bots");
  frontend.OnGroupOrder(order, 3);
  frontend.OnRenameAnswer(0x000A);
  const uint8_t annIds[4] = {0, 1, 0, 2};
  frontend.OnRosterContact(u"Ann", 10, annIds, nullptr, 0);
  // A record that ends without a zero unit: no text is read past it.
  const ByteVector record = Hex("00 02 32 32 00 01 00 03 00 00 00 04 01 31 00 01");
  frontend.OnRosterContact(u"Cy", 22, annIds, record.data(), record.size());
  const SessionEvent* group = chain.First();
  ASSERT_EQ(group->kind, EventKind::kRosterGroup);
  EXPECT_EQ(group->value, 3u);
  EXPECT_EQ(Utf8(group->Text()), "Bots");
  const SessionEvent* ordered = group->next;
  ASSERT_EQ(ordered->kind, EventKind::kGroupOrder);
  ASSERT_EQ(ordered->size, sizeof order);
  EXPECT_EQ(0, std::memcmp(ordered->Data(), order, sizeof order));
  const SessionEvent* answer = ordered->next;
  ASSERT_EQ(answer->kind, EventKind::kRenameAnswer);
  EXPECT_EQ(answer->value, 0x000Au);
  size_t size = 1;
  answer->next->Tail(1, &size);
  EXPECT_EQ(size, 0u) << "a contact without its record";
  const SessionEvent* cy = answer->next->next;
  const uint8_t* tail = cy->Tail(1, &size);
  EXPECT_EQ(ByteVector(tail, tail + size), record) << "the item record after the row's text";
  EXPECT_EQ(Utf8(cy->Text(0)), "Cy");
  // Read as UTF-16 texts, the record's one zero unit ends one of them; the units after it have
  // none after them.
  const char16_t units[] = {0x0200, 0x3232, 0x0100, 0x0300, 0};
  EXPECT_EQ(std::u16string(cy->Text(1)), std::u16string(units));
  EXPECT_EQ(std::u16string(cy->Text(2)), u"") << "no text is read past the data";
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
