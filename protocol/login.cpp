// Login handshake frames: built whole in the caller's storage, and the replies read through
// the bounded reader.
#include "protocol/login.h"

#include <cstring>

#include "protocol/frame.h"
#include "util/cipher.h"
#include "util/md5.h"
#include "util/text.h"

namespace {

// The published OSCAR password-roasting table.
constexpr uint8_t kRoastTable[16] = {0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                                     0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};
// The client this program introduces itself as; the servers know it by these numbers.
constexpr char kClientIdentity[] = "ICQ Inc. - Product of ICQ (TM).2002a.5.37.1.3728.85";
// What the MD5 login digests after the key and the password.
constexpr char kDigestTail[] = "AOL Instant Messenger (SM)";

constexpr uint16_t kTlvScreenName = 0x0001;
constexpr uint16_t kTlvPassword = 0x0002;
constexpr uint16_t kTlvClientIdentity = 0x0003;
constexpr uint16_t kTlvAddress = 0x0005;
constexpr uint16_t kTlvCookie = 0x0006;
constexpr uint16_t kTlvErrorCode = 0x0008;
constexpr uint16_t kTlvGoodbyeCode = 0x0009;
constexpr uint16_t kTlvPasswordDigest = 0x0025;
constexpr uint32_t kFlapVersion = 1;
// The request ids of the MD5 login's SNACs: their subtypes, as the other fixed frames have.
constexpr uint32_t kKeyRequestId = kAuthKeyRequest;
constexpr uint32_t kLoginRequestId = kAuthLoginRequest;

size_t BoundedLength(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

void Be16Tlv(FrameWriter& w, uint16_t type, uint16_t value) {
  uint8_t b[2];
  PutBe16(b, value);
  w.Tlv(type, b, 2);
}

// Who the client is, after the Uin and the password (or its digest) in both logins.
void ClientIdentity(FrameWriter& w) {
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
}

size_t FinishStamped(FrameWriter& w, uint8_t* buffer) {
  size_t size = w.Finish();
  if (size) StampSequence(buffer);
  return size;
}

// The rest of both logins' requests: the Uin, the password in the form this login sends it
// (wiped from `secret` once copied), who the client is; then the frame is finished.
size_t FinishLogin(FrameWriter& w, uint8_t* buffer, const char* uin, uint16_t secretType, uint8_t* secret,
                   size_t secretSize) {
  w.Tlv(kTlvScreenName, uin, BoundedLength(uin, kMaxUinText));
  w.Tlv(secretType, secret, secretSize);
  WipeBytes(secret, secretSize);
  ClientIdentity(w);
  return FinishStamped(w, buffer);
}

FrameReader Failed() {
  FrameReader none(nullptr, 0);
  none.Skip(1);
  return none;
}

// The data of SNAC(family, subtype) in a whole frame, past an optional block the flags
// announce; failed when the frame is anything else.
FrameReader SnacData(const uint8_t* frame, size_t held, uint16_t family, uint16_t subtype) {
  FrameReader reader = FrameReader::OverFrame(frame, held);
  if (held < kFlapHeaderSize || reader.Size() < kFlapHeaderSize + GetBe16(frame + kFlapLengthOffset) ||
      frame[1] != kChannelSnac || reader.Size() < kSnacDataOffset ||
      GetBe16(frame + kSnacFamilyOffset) != family || GetBe16(frame + kSnacSubtypeOffset) != subtype)
    return Failed();
  reader.Seek(kSnacDataOffset);
  if (GetBe16(frame + kSnacFlagsOffset) & kSnacFlagOptionalBlock) reader.Skip(reader.Be16());
  return reader.Sub(reader.Remaining());
}

// The TLVs of a login reply: a channel-4 frame's payload, or SNAC(17,03)'s data. Failed when
// the frame is neither, or has not all arrived.
FrameReader ReplyTlvs(const uint8_t* frame, size_t held) {
  FrameReader reader = FrameReader::OverFrame(frame, held);
  if (held >= kFlapHeaderSize && frame[1] == kChannelEnd &&
      reader.Size() == kFlapHeaderSize + GetBe16(frame + kFlapLengthOffset)) {
    reader.Seek(kFlapHeaderSize);
    return reader.Sub(reader.Remaining());
  }
  return SnacData(frame, held, kFamilyAuth, kAuthLoginReply);
}

// The 16-bit value of the first TLV of `type` among `tlvs`; false when there is none of at
// least two bytes, or the TLVs do not hold together before it.
bool FindTlv16(FrameReader tlvs, uint16_t type, uint16_t& value) {
  while (tlvs.Ok() && tlvs.Remaining() >= 4) {
    const uint16_t found = tlvs.Be16();
    FrameReader tlv = tlvs.Sub(tlvs.Be16());
    if (!tlvs.Ok()) return false;
    if (found == type) {
      value = tlv.Be16();
      return tlv.Ok();
    }
  }
  return false;
}

}  // namespace

void RoastPassword(const char* password, size_t length, uint8_t* out) {
  for (size_t i = 0; i < length; ++i) out[i] = uint8_t(password[i]) ^ kRoastTable[i % 16];
}

size_t BuildLoginFrame(const char* uin, const char* password, uint8_t* buffer, size_t capacity) {
  size_t p = BoundedLength(password, kMaxPasswordText);
  uint8_t roasted[kMaxPasswordText];
  RoastPassword(password, p, roasted);
  FrameWriter w(buffer, capacity);
  w.StartFlap(kChannelStart);
  w.Be32(kFlapVersion);
  return FinishLogin(w, buffer, uin, kTlvPassword, roasted, p);
}

void BuildFlapVersionFrame(uint8_t frame[kFlapVersionFrameSize]) {
  FrameWriter w(frame, kFlapVersionFrameSize);
  w.StartFlap(kChannelStart);
  w.Be32(kFlapVersion);
  FinishStamped(w, frame);
}

size_t BuildKeyRequestFrame(const char* uin, uint8_t* buffer, size_t capacity) {
  FrameWriter w(buffer, capacity);
  w.StartSnac(kFamilyAuth, kAuthKeyRequest, kKeyRequestId);
  w.Tlv(kTlvScreenName, uin, BoundedLength(uin, kMaxUinText));
  return FinishStamped(w, buffer);
}

bool ParseKeyReply(const uint8_t* frame, size_t held, const uint8_t*& key, size_t& keySize) {
  FrameReader data = SnacData(frame, held, kFamilyAuth, kAuthKeyReply);
  const size_t size = data.Be16();
  const uint8_t* bytes = data.Take(size);
  if (!data.Ok()) return false;
  key = bytes;
  keySize = size;
  return true;
}

void PasswordDigest(const uint8_t* key, size_t keySize, const char* password, uint8_t digest[16]) {
  Md5 md5;
  md5.Update(key, keySize);
  md5.Update(password, BoundedLength(password, kMaxPasswordText));
  md5.Update(kDigestTail, sizeof kDigestTail - 1);
  md5.Finish(digest);
}

size_t BuildMd5LoginFrame(const char* uin, const char* password, const uint8_t* key, size_t keySize,
                          uint8_t* buffer, size_t capacity) {
  uint8_t digest[kMd5DigestSize];
  PasswordDigest(key, keySize, password, digest);
  FrameWriter w(buffer, capacity);
  w.StartSnac(kFamilyAuth, kAuthLoginRequest, kLoginRequestId);
  return FinishLogin(w, buffer, uin, kTlvPasswordDigest, digest, sizeof digest);
}

void BuildCloseFrame(uint8_t frame[kCloseFrameSize]) {
  FrameWriter w(frame, kCloseFrameSize);
  w.StartFlap(kChannelEnd);
  FinishStamped(w, frame);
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
  return FinishStamped(w, buffer);
}

bool IsLoginReply(const uint8_t* frame, size_t held) { return ReplyTlvs(frame, held).Ok(); }

bool ParseLoginReply(const uint8_t* reply, size_t held, LoginResult& result) {
  FrameReader tlvs = ReplyTlvs(reply, held);
  FrameReader address(nullptr, 0), cookie(nullptr, 0);
  bool haveAddress = false, haveCookie = false;
  while (tlvs.Ok() && tlvs.Remaining() > 0) {
    uint16_t type = tlvs.Be16();
    uint16_t length = tlvs.Be16();
    FrameReader value = tlvs.Sub(length);
    if (!tlvs.Ok()) return false;  // a TLV running past the frame: not a reply we can trust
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

LoginRefusal ClassifyLoginRefusal(const uint8_t* reply, size_t held) {
  uint16_t code = 0;
  if (!FindTlv16(ReplyTlvs(reply, held), kTlvErrorCode, code)) return LoginRefusal::kOther;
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
  FrameReader reader = FrameReader::OverFrame(frame, held);
  uint16_t code = 0;
  if (!reader.Seek(kFlapHeaderSize)) return 0;
  return FindTlv16(reader.Sub(reader.Remaining()), kTlvGoodbyeCode, code) ? code : 0;
}
