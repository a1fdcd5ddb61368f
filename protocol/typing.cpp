// The typing notice frame, its reader, and the notices a conversation sends while the user
// types.
#include "protocol/typing.h"

#include "protocol/field_text.h"

namespace {
constexpr uint32_t kRequestId = 0x00000014;
constexpr uint16_t kNoticeChannel = 0x0001;
// The notice's cookie: the server passes it on and nobody pairs it with anything.
constexpr uint8_t kCookie[8] = {};
}  // namespace

size_t BuildTypingNoticeFrame(uint8_t* buffer, size_t capacity, uint32_t uin, TypingNotice notice) {
  FrameWriter w(buffer, capacity);
  w.StartSnac(kFamilyIcbm, kIcbmTypingNotice, kRequestId);
  w.Bytes(kCookie, sizeof kCookie);
  w.Be16(kNoticeChannel);
  w.UinText(uin);
  w.Be16(uint16_t(notice));
  return w.Finish();
}

bool ReadTypingNotice(FrameReader frame, uint32_t* uin, TypingNotice* notice) {
  frame.Seek(kSnacDataOffset + sizeof kCookie);
  frame.Be16();  // the channel: every notice comes on the same one, nothing depends on it
  if (!ReadUin(frame, uin)) return false;
  const uint16_t word = frame.Be16();
  if (!frame.Ok() || *uin == 0) return false;
  switch (word) {
    case uint16_t(TypingNotice::kFinished): *notice = TypingNotice::kFinished; return true;
    case uint16_t(TypingNotice::kTyped): *notice = TypingNotice::kTyped; return true;
    case uint16_t(TypingNotice::kBegun): *notice = TypingNotice::kBegun; return true;
    default: return false;
  }
}

void TypingNotifier::InputChanged(bool empty, bool online, uint64_t now) {
  const bool wasEmpty = inputEmpty_;
  inputEmpty_ = empty;
  if (empty) {
    typing_ = false;
    return;
  }
  if (typing_) {
    lastKey_ = now;
  } else if (wasEmpty && online) {
    typing_ = true;
    lastKey_ = now;
  }
}

void TypingNotifier::TextSent(uint64_t) {
  typing_ = false;
  inputEmpty_ = true;
}

TypingNotice TypingNotifier::Wanted(uint64_t now) const {
  if (!typing_) return TypingNotice::kFinished;
  return now >= lastKey_ && now - lastKey_ >= kTypingPause ? TypingNotice::kTyped : TypingNotice::kBegun;
}

bool TypingNotifier::Next(uint64_t now, TypingNotice* notice) {
  const TypingNotice wanted = Wanted(now);
  if (wanted == told_) return false;
  // A clock that went back counts as the gap gone: at worst one notice comes early.
  if (toldAny_ && now >= lastNotice_ && now - lastNotice_ < kTypingNoticeGap) return false;
  told_ = wanted;
  toldAny_ = true;
  lastNotice_ = now;
  *notice = wanted;
  return true;
}

uint64_t TypingNotifier::NextDue(uint64_t now) const {
  if (Wanted(now) != told_) {
    const uint64_t gap = lastNotice_ + kTypingNoticeGap;
    return toldAny_ && now >= lastNotice_ && gap > now ? gap : now;
  }
  // Told "begun": "typed" follows when no key comes.
  if (typing_ && told_ == TypingNotice::kBegun) {
    const uint64_t pause = lastKey_ + kTypingPause;
    const uint64_t gap = lastNotice_ + kTypingNoticeGap;
    return pause > gap ? pause : gap;
  }
  return 0;
}
