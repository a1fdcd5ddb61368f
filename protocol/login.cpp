// Login handshake frames: built whole in the caller's storage, and the reply read through
// the bounded reader.
#include "protocol/login.h"

#include <cstring>

#include "protocol/frame.h"
#include "util/text.h"

namespace {

// The published OSCAR password-roasting table.
constexpr uint8_t kRoastTable[16] = {0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                                     0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};
// The client this program introduces itself as; the servers know it by these numbers.
constexpr char kClientIdentity[] = "ICQ Inc. - Product of ICQ (TM).2002a.5.37.1.3728.85";

constexpr uint16_t kTlvScreenName = 0x0001;
constexpr uint16_t kTlvPassword = 0x0002;
constexpr uint16_t kTlvClientIdentity = 0x0003;
constexpr uint16_t kTlvAddress = 0x0005;
constexpr uint16_t kTlvCookie = 0x0006;
constexpr uint16_t kTlvErrorCode = 0x0008;
constexpr uint16_t kTlvGoodbyeCode = 0x0009;
constexpr uint32_t kFlapVersion = 1;

size_t BoundedLength(const char* text) {
  size_t n = 0;
  while (n < kMaxLoginText && text[n]) ++n;
  return n;
}

void Be16Tlv(FrameWriter& w, uint16_t type, uint16_t value) {
  uint8_t b[2];
  PutBe16(b, value);
  w.Tlv(type, b, 2);
}

}  // namespace

void RoastPassword(const char* password, size_t length, uint8_t* out) {
  for (size_t i = 0; i < length; ++i) out[i] = uint8_t(password[i]) ^ kRoastTable[i % 16];
}

size_t BuildLoginFrame(const char* uin, const char* password, uint8_t* buffer, size_t capacity) {
  size_t u = BoundedLength(uin);
  size_t p = BoundedLength(password);
  uint8_t roasted[kMaxLoginText];
  RoastPassword(password, p, roasted);

  FrameWriter w(buffer, capacity);
  w.StartFlap(kChannelStart);
  w.Be32(kFlapVersion);
  w.Tlv(kTlvScreenName, uin, u);
  w.Tlv(kTlvPassword, roasted, p);
  w.Tlv(kTlvClientIdentity, kClientIdentity, sizeof kClientIdentity - 1);
  Be16Tlv(w, 0x0016, 0x010A);  // client id 266
  Be16Tlv(w, 0x0017, 0x0005);  // major version
  Be16Tlv(w, 0x0018, 0x0025);  // minor version
  Be16Tlv(w, 0x0019, 0x0001);  // lesser version
  Be16Tlv(w, 0x001A, 0x0E90);  // build 3728
  uint8_t distribution[4];
  PutBe32(distribution, 0x00000055);
  w.Tlv(0x0014, distribution, 4);
  w.Tlv(0x000F, "en", 2);  // language
  w.Tlv(0x000E, "us", 2);  // country
  std::memset(roasted, 0, sizeof roasted);
  size_t size = w.Finish();
  if (size) StampSequence(buffer);
  return size;
}

void BuildCloseFrame(uint8_t frame[kCloseFrameSize]) {
  FrameWriter w(frame, kCloseFrameSize);
  w.StartFlap(kChannelEnd);
  w.Finish();
  StampSequence(frame);
}

void BuildKeepAliveFrame(uint8_t frame[kCloseFrameSize]) {
  FrameWriter w(frame, kCloseFrameSize);
  w.StartFlap(kChannelKeepAlive);
  w.Finish();
}

size_t BuildSignOnFrame(const uint8_t* cookie, size_t cookieSize, uint8_t* buffer, size_t capacity) {
  FrameWriter w(buffer, capacity);
  w.StartFlap(kChannelStart);
  w.Be32(kFlapVersion);
  w.Tlv(kTlvCookie, cookie, cookieSize);
  size_t size = w.Finish();
  if (size) StampSequence(buffer);
  return size;
}

bool ParseLoginReply(const uint8_t* reply, size_t held, LoginResult& result) {
  if (held < kFlapHeaderSize || held < kFlapHeaderSize + GetBe16(reply + kFlapLengthOffset)) return false;
  FrameReader frame = FrameReader::OverFrame(reply, held);
  frame.Seek(kFlapHeaderSize);

  FrameReader address(nullptr, 0), cookie(nullptr, 0);
  bool haveAddress = false, haveCookie = false;
  while (frame.Ok() && frame.Remaining() > 0) {
    uint16_t type = frame.Be16();
    uint16_t length = frame.Be16();
    FrameReader value = frame.Sub(length);
    if (!frame.Ok()) return false;  // a TLV running past the frame: not a reply we can trust
    if (type == kTlvAddress && !haveAddress) {
      address = value;
      haveAddress = true;
    } else if (type == kTlvCookie && !haveCookie) {
      cookie = value;
      haveCookie = true;
    }
  }
  if (!haveAddress || !haveCookie) return false;
  if (address.Size() >= sizeof result.SessionHost) return false;
  if (cookie.Size() > kMaxCookieSize) return false;

  const uint8_t* text = address.Data();
  const void* colon = std::memchr(text, ':', address.Size());
  if (!colon) return false;
  size_t hostLength = size_t(static_cast<const uint8_t*>(colon) - text);
  char port[sizeof result.SessionHost];
  size_t portLength = address.Size() - hostLength - 1;
  std::memcpy(port, text + hostLength + 1, portLength);
  port[portLength] = 0;
  std::memcpy(result.SessionHost, text, hostLength);
  result.SessionHost[hostLength] = 0;
  result.SessionPort = uint32_t(ParseDecimal(port));

  result.LoginCookie.size = uint32_t(cookie.Size());
  if (cookie.Size()) std::memcpy(result.LoginCookie.bytes, cookie.Data(), cookie.Size());
  return true;
}

bool FindEndTlv16(const uint8_t* frame, size_t held, uint16_t type, uint16_t& value) {
  FrameReader reader = FrameReader::OverFrame(frame, held);
  if (!reader.Seek(kFlapHeaderSize)) return false;
  while (reader.Remaining() >= 4) {
    const uint16_t found = reader.Be16();
    FrameReader tlv = reader.Sub(reader.Be16());
    if (!reader.Ok()) return false;
    if (found == type) {
      value = tlv.Be16();
      return tlv.Ok();
    }
  }
  return false;
}

LoginRefusal ClassifyLoginRefusal(const uint8_t* reply, size_t held) {
  uint16_t code = 0;
  if (!FindEndTlv16(reply, held, kTlvErrorCode, code)) return LoginRefusal::kOther;
  switch (code) {
    case 0x0001:
    case 0x0004:
    case 0x0005: return LoginRefusal::kWrongLogin;
    case 0x0018:
    case 0x001D: return LoginRefusal::kRateLimited;
    default: return LoginRefusal::kOther;
  }
}

uint16_t GoodbyeCode(const uint8_t* frame, size_t held) {
  uint16_t code = 0;
  return FindEndTlv16(frame, held, kTlvGoodbyeCode, code) ? code : 0;
}
