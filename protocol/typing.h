// Typing notices: the SNAC(04,14) frame that tells a contact how far the user has got with a
// text, the reading of one a contact sent, and when a conversation sends which.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"

enum class TypingNotice : uint16_t {
  kFinished = 0x0000,  // the input was emptied or the text sent
  kTyped = 0x0001,     // there is text, but no key for a while
  kBegun = 0x0002,     // keys are being pressed
};

constexpr uint16_t kIcbmTypingNotice = 0x0014;
// 16 bytes of FLAP and SNAC head, the 8-byte cookie, the channel, the Uin's length byte and at
// most 10 digits, the notice word.
constexpr size_t kTypingNoticeFrameMax = 16 + 8 + 2 + 1 + 10 + 2;

// Builds the notice for `uin` into `buffer`, sequence number left 0. Returns the frame size
// (29 + digits), or 0 when the buffer is too small.
size_t BuildTypingNoticeFrame(uint8_t* buffer, size_t capacity, uint32_t uin, TypingNotice notice);

// Reads a received SNAC(04,14) (the whole frame): who is typing and how far. false when the
// frame does not hold a whole notice of a known kind from a Uin.
bool ReadTypingNotice(FrameReader frame, uint32_t* uin, TypingNotice* notice);

// What one conversation tells its contact while the user types, given the times (in
// milliseconds, from any start) at which things happen: "begun" when typing starts into an
// empty input to a contact who is online (and again when it goes on after a pause), "typed"
// after kTypingPause without a key, "finished" when the input is emptied or the text is sent;
// never two notices less than kTypingNoticeGap apart (a change within it waits for its end,
// and is dropped if the state is back where the contact last heard).
constexpr uint64_t kTypingPause = 3000;
constexpr uint64_t kTypingNoticeGap = 1000;

class TypingNotifier {
 public:
  // The input changed (a key, a paste, a cut): `empty` says whether it is empty now, `online`
  // whether the contact is.
  void InputChanged(bool empty, bool online, uint64_t now);
  // The text in the input was sent.
  void TextSent(uint64_t now);
  // The notice to send now, if one is due: true and *notice set, and it counts as sent.
  bool Next(uint64_t now, TypingNotice* notice);
  // When Next may have a notice next (a time at or after `now`), or 0 when none is waiting.
  uint64_t NextDue(uint64_t now) const;

 private:
  TypingNotice Wanted(uint64_t now) const;

  bool typing_ = false;  // the user is in a run of typing the contact was (to be) told of
  bool inputEmpty_ = true;
  uint64_t lastKey_ = 0;
  TypingNotice told_ = TypingNotice::kFinished;  // what the contact last heard
  bool toldAny_ = false;
  uint64_t lastNotice_ = 0;
};
