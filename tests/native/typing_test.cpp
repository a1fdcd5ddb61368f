// Typing notices: the frame's exact bytes, the reading of a received one within its frame,
// and the notices a conversation sends while the user types.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "protocol/typing.h"
#include "tests/native/builder_cases.h"
#include "tests/native/protocol_fakes.h"

namespace {

// Follows typing notices both ways: frames built for sending are compared byte by byte, and
// received ones are read whole, cut short and through the dispatcher. The rest drives a
// TypingNotifier, which gets the time with each call, so the tests choose the milliseconds.
// InputChanged and TextSent tell it what the user did, Next then gives the notices that are due,
// and NextDue says when to ask again. Two spans govern the results: a pause of 3000 ms after the
// last key, and at least 1000 ms between two notices.
TEST(TypingNotice, TheFrameCarriesAZeroCookieChannelOneTheUinAndTheNotice) {
  static const BuilderCase cases[] = {
      {"begun",
       [](uint8_t* b, size_t c) { return BuildTypingNoticeFrame(b, c, 12345678, TypingNotice::kBegun); },
       "2A 02 00 00 00 1F  00 04 00 14 00 00 00 00 00 14  00 00 00 00 00 00 00 00  00 01"
       "08 31 32 33 34 35 36 37 38  00 02"},
      {"typed",
       [](uint8_t* b, size_t c) { return BuildTypingNoticeFrame(b, c, 12345678, TypingNotice::kTyped); },
       "2A 02 00 00 00 1F  00 04 00 14 00 00 00 00 00 14  00 00 00 00 00 00 00 00  00 01"
       "08 31 32 33 34 35 36 37 38  00 01"},
      {"finished, a ten-digit Uin",
       [](uint8_t* b, size_t c) {
         return BuildTypingNoticeFrame(b, c, 4294967295u, TypingNotice::kFinished);
       },
       "2A 02 00 00 00 21  00 04 00 14 00 00 00 00 00 14  00 00 00 00 00 00 00 00  00 01"
       "0A 34 32 39 34 39 36 37 32 39 35  00 00"},
      {"a buffer one byte short",
       [](uint8_t* b, size_t) { return BuildTypingNoticeFrame(b, 38, 4294967295u, TypingNotice::kBegun); },
       ""},
  };
  // The last case offers 38 bytes to a frame of 6 + 10 + 8 + 2 + 1 + 10 + 2 = 39, so nothing is
  // built.
  ExpectBuilt<kTypingNoticeFrameMax>(cases);
}

// A received notice: the server's SNAC(04,14) from `uin` with `word`, in a heap block of
// exactly `size` bytes.
std::vector<uint8_t> Received(const std::string& uin, uint16_t word) {
  // Unlike a built frame, this one has a sequence number and a cookie that are not zero; the
  // reader must accept both. The length stays 00 00 until the size is known.
  std::vector<uint8_t> f =
      Hex("2A 02 12 34 00 00  00 04 00 14 00 00 00 00 00 00  01 02 03 04 05 06 07 08  00 01");
  f.push_back(uint8_t(uin.size()));
  f.insert(f.end(), uin.begin(), uin.end());
  f.push_back(uint8_t(word >> 8));
  f.push_back(uint8_t(word));
  // The length leaves out the 6-byte FLAP header: with "12345" it is 10 + 8 + 2 + 1 + 5 + 2 = 28.
  PutBe16(f.data() + 4, uint16_t(f.size() - 6));
  return f;
}

bool Read(const std::vector<uint8_t>& frame, size_t size, uint32_t* uin, TypingNotice* notice) {
  // A vector may own more memory than its size, which could hide a read past the end. In a block
  // of just `size` bytes a memory checker can see it. For size 0 one byte is allocated, but the
  // reader is still told 0.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(copy.get(), frame.data(), size);
  return ReadTypingNotice(FrameReader::OverFrame(copy.get(), size), uin, notice);
}

TEST(TypingNotice, AReceivedNoticeSaysWhoAndHowFar) {
  const struct {
    uint16_t word;
    TypingNotice notice;
  } cases[] = {{0, TypingNotice::kFinished}, {1, TypingNotice::kTyped}, {2, TypingNotice::kBegun}};
  for (const auto& c : cases) {
    const auto frame = Received("12345", c.word);
    uint32_t uin = 0;
    TypingNotice notice = TypingNotice::kFinished;
    ASSERT_TRUE(Read(frame, frame.size(), &uin, &notice)) << c.word;
    EXPECT_EQ(uin, 12345u);
    EXPECT_EQ(notice, c.notice);
  }
}

TEST(TypingNotice, NoticesOfNoKnownKindOrFromNoUinAreDropped) {
  // The first two carry words above 2, the highest known notice; the other two have an empty Uin
  // and the Uin 0.
  for (const auto& frame :
       {Received("12345", 3), Received("12345", 0xFFFF), Received("", 2), Received("0", 2)}) {
    uint32_t uin;
    TypingNotice notice;
    EXPECT_FALSE(Read(frame, frame.size(), &uin, &notice)) << HexOf(frame);
  }
}

TEST(TypingNotice, AFrameCutAnywhereIsDroppedWithoutAReadPastIt) {
  const auto whole = Received("1234567890", 2);
  // The FLAP length still promises the whole frame while fewer bytes are held, so the reader has
  // to go by the bytes it was given.
  for (size_t held = 0; held < whole.size(); ++held) {
    uint32_t uin;
    TypingNotice notice;
    EXPECT_FALSE(Read(whole, held, &uin, &notice)) << held;
  }
  // A FLAP length that ends the frame before the notice word, whatever follows it.
  auto shortened = whole;
  // Now all bytes are there, but the length leaves out the second byte of the notice word. The
  // reader must stop at the length too, whichever of the two limits comes first.
  PutBe16(shortened.data() + 4, uint16_t(whole.size() - 6 - 1));
  uint32_t uin;
  TypingNotice notice;
  EXPECT_FALSE(Read(shortened, shortened.size(), &uin, &notice));
}

// A notice the server relays reaches the windows as who and how far; one that does not read
// as a notice reaches nothing, and nothing is answered.
TEST(TypingNotice, TheDispatchHandsAReceivedNoticeOn) {
  const struct {
    std::vector<uint8_t> frame;
    std::vector<std::string> log;
  } cases[] = {
      {Received("12345", 2), {"typing 12345 2"}},
      {Received("4294967295", 1), {"typing 4294967295 1"}},
      {Received("12345", 0), {"typing 12345 0"}},
      {Received("12345", 3), {}},
      {Received("bob", 2), {}},
  };
  for (const auto& c : cases) {
    // A new harness for each case keeps the log down to what this one frame caused.
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, c.log) << HexOf(c.frame);
    EXPECT_TRUE(h.sink.frames.empty());
  }
}

// One step of a conversation: at `time` ms, an event, and the notices the conversation sends
// then (asked with Next until it has none).
struct Step {
  uint64_t time;
  enum { kKey, kEmptied, kSent, kWait } what;
  // Used by the kKey and kEmptied steps; sending and waiting do not pass it on.
  bool online;
  std::vector<TypingNotice> sent;
};

constexpr auto B = TypingNotice::kBegun;
constexpr auto T = TypingNotice::kTyped;
constexpr auto F = TypingNotice::kFinished;

void Expect(const char* name, const std::vector<Step>& steps) {
  SCOPED_TRACE(name);
  TypingNotifier notifier;
  for (const Step& s : steps) {
    // The first argument says whether the input is now empty: false for a key that leaves text in
    // it, true when it was emptied. A kWait step calls neither and just lets time pass.
    if (s.what == Step::kKey) notifier.InputChanged(false, s.online, s.time);
    if (s.what == Step::kEmptied) notifier.InputChanged(true, s.online, s.time);
    if (s.what == Step::kSent) notifier.TextSent(s.time);
    std::vector<TypingNotice> sent;
    TypingNotice notice;
    while (notifier.Next(s.time, &notice)) sent.push_back(notice);
    EXPECT_EQ(sent, s.sent) << "at " << s.time;
  }
}

TEST(TypingNotifier, TypingBeginsPausesAndEndsAsTheUserDoes) {
  // The key at 200 starts the pause anew, so "typed" is due at 3200 and not at 3000, and it comes
  // once however long the pause lasts. Emptying the input after the send brings no second
  // "finished".
  Expect("typed, paused, sent", {{0, Step::kKey, true, {B}},
                                 {200, Step::kKey, true, {}},
                                 {3199, Step::kWait, true, {}},
                                 {3200, Step::kWait, true, {T}},
                                 {9000, Step::kWait, true, {}},
                                 {9500, Step::kSent, true, {F}},
                                 {9600, Step::kEmptied, true, {}}});
  Expect("typed, then emptied", {{0, Step::kKey, true, {B}}, {1500, Step::kEmptied, true, {F}}});
  // After "typed" the next key counts as a new beginning, and its own pause runs from 5000 to
  // 8000.
  Expect("keys again after a pause begin again", {{0, Step::kKey, true, {B}},
                                                  {3000, Step::kWait, true, {T}},
                                                  {5000, Step::kKey, true, {B}},
                                                  {8000, Step::kWait, true, {T}}});
  Expect("a new text after sending begins again",
         {{0, Step::kKey, true, {B}}, {2000, Step::kSent, true, {F}}, {3000, Step::kKey, true, {B}}});
}

TEST(TypingNotifier, NothingIsSentToAContactWhoIsOfflineOrIntoAnInputThatHeldText) {
  // As no "begun" went out, neither the pause nor the emptying has anything to report.
  Expect("offline contact", {{0, Step::kKey, false, {}},
                             {500, Step::kKey, false, {}},
                             {4000, Step::kWait, false, {}},
                             {5000, Step::kEmptied, false, {}}});
  // The key at 500 finds text that was begun while the contact was offline, so it starts nothing.
  // The send at 5000 ends that text, and the key at 6000 begins a new one.
  Expect("the contact came online while the input held text", {{0, Step::kKey, false, {}},
                                                               {500, Step::kKey, true, {}},
                                                               {4000, Step::kWait, true, {}},
                                                               {5000, Step::kSent, true, {}},
                                                               {6000, Step::kKey, true, {B}}});
  Expect("emptied without a notice before", {{0, Step::kEmptied, true, {}}, {100, Step::kSent, true, {}}});
}

TEST(TypingNotifier, NoTwoNoticesComeLessThanASecondApart) {
  // "Finished" is wanted at 300 but held until 0 + 1000, counted from the last notice sent and not
  // from the send.
  Expect("sent right after the first key: finished waits for the second's end",
         {{0, Step::kKey, true, {B}},
          {300, Step::kSent, true, {}},
          {999, Step::kWait, true, {}},
          {1000, Step::kWait, true, {F}}});
  // The key at 600 brings the state back to the "begun" the contact already knows, so at 1000
  // there is nothing to say. The pause counts from that key: 600 + 3000 = 3600.
  Expect("a change that is undone within the second is never sent", {{0, Step::kKey, true, {B}},
                                                                     {300, Step::kSent, true, {}},
                                                                     {600, Step::kKey, true, {}},
                                                                     {1000, Step::kWait, true, {}},
                                                                     {3599, Step::kWait, true, {}},
                                                                     {3600, Step::kWait, true, {T}}});
  // The notices held back are not queued; what counts is the state when the second is over. At
  // 1000 that is "finished", which in turn holds the "begun" of 1200 back until 2000.
  Expect("a stream of sends and new texts", {{0, Step::kKey, true, {B}},
                                             {100, Step::kSent, true, {}},
                                             {200, Step::kKey, true, {}},
                                             {300, Step::kSent, true, {}},
                                             {1000, Step::kWait, true, {F}},
                                             {1200, Step::kKey, true, {}},
                                             {2000, Step::kWait, true, {B}}});
}

TEST(TypingNotifier, NextDueSaysWhenToAskAgain) {
  TypingNotifier notifier;
  // 0 means that nothing is waiting, so it must not be taken for a time to ask at.
  EXPECT_EQ(notifier.NextDue(0), 0u);
  notifier.InputChanged(false, true, 1000);
  EXPECT_EQ(notifier.NextDue(1000), 1000u);  // "begun" is due now
  TypingNotice notice;
  ASSERT_TRUE(notifier.Next(1000, &notice));
  EXPECT_EQ(notifier.NextDue(1000), 4000u);  // "typed" when no key comes
  notifier.InputChanged(false, true, 1200);
  // The key at 1200 moves the deadline to 1200 + 3000, though it sends no notice itself.
  EXPECT_EQ(notifier.NextDue(1200), 4200u);
  notifier.TextSent(1500);
  // The later of two times counts: the send at 1500, and 1000 + 1000 for the gap after "begun".
  EXPECT_EQ(notifier.NextDue(1500), 2000u);  // "finished" once the second since "begun" is over
  ASSERT_TRUE(notifier.Next(2000, &notice));
  EXPECT_EQ(notice, TypingNotice::kFinished);
  // Once "finished" is out, no deadline remains until the next key.
  EXPECT_EQ(notifier.NextDue(2000), 0u);
}

}  // namespace
