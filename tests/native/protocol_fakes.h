// Test fixtures for the protocol handlers: a sink that records every frame sent, a front end
// that records every hand-off as one line of a log, builders of server frames, and a harness
// that dispatches a frame from an exactly sized heap block (so the sanitizers see any read
// past its end).
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "protocol/dispatch.h"
#include "protocol/typing.h"
#include "tests/native/hex.h"
#include "util/unicode.h"

using ByteVector = std::vector<uint8_t>;

// A UTF-16 text as UTF-8, so what the handlers hand on reads plainly in logs and expectations.
inline std::string Utf8(const char16_t* text) {
  const size_t n = WideLength(text);
  std::string out(3 * n + 1, '\0');  // a unit takes at most three bytes
  out.resize(EncodeUtf8(text, n, out.data(), out.size()));
  return out;
}

class RecordingSink : public FrameSink {
 public:
  bool SendFrame(const uint8_t* frame, size_t size) override {
    frames.emplace_back(frame, frame + size);
    StampSequence(frames.back().data());  // as the session's sink does
    return true;
  }
  // The frames with their sequence fields zeroed, for comparison with expected bytes.
  std::vector<ByteVector> Unsequenced() const {
    std::vector<ByteVector> out = frames;
    for (auto& f : out)
      if (f.size() >= 4) f[2] = f[3] = 0;
    return out;
  }
  // True when every frame carries the sequence number after the previous frame's.
  bool Successive() const {
    for (size_t i = 1; i < frames.size(); ++i)
      if (uint16_t(GetBe16(frames[i - 1].data() + 2) + 1) != GetBe16(frames[i].data() + 2)) return false;
    return true;
  }
  std::vector<ByteVector> frames;
};

// Puts a text (cut to fit) into a fixed UTF-16 buffer of the protocol state.
template <size_t N>
void SetWide(char16_t (&out)[N], const std::u16string& text) {
  const size_t n = text.size() < N ? text.size() : N - 1;
  text.copy(out, n);
  out[n] = 0;
}

// Keeps the rows it is given and logs every call, texts in UTF-8, e.g. "add 12345 Bob",
// "group 5 Friends", "order 5 1", "image 12345 3" (with " ucs2" after it when the contact takes
// UCS-2), "renamed 0", "text 12345 hello" (an offline one "text 12345 hello @1717234200", its
// sent time), "typing 12345 2", "details Bob|Al|Smith|a@b", "result 12345 Bob|Al|Smith|a@b",
// "nousers", "addedyou 12345", "pending 12345 Bob", "signon 0", "authrequest <hex>",
// "authreply <hex>", "authdialog <hex>".
// Frames handed on are copied over their FLAP length, as the windows read them.
class FakeFrontend : public Frontend {
 public:
  struct Row {
    std::string text;
    uint32_t uin;
    uint8_t itemIds[4];
    int image;
    bool takesUcs2;
    std::vector<uint8_t> record;
  };

  void OnRosterContact(const char16_t* text, uint32_t uin, const uint8_t itemIds[4], const uint8_t* record,
                       size_t recordSize) override {
    Row row{Utf8(text), uin, {}, kImageOffline, false, std::vector<uint8_t>(record, record + recordSize)};
    std::memcpy(row.itemIds, itemIds, 4);
    rows.push_back(row);
    Log("add " + std::to_string(uin) + " " + row.text);
  }
  void OnRosterGroup(uint16_t id, const char16_t* name) override {
    Log("group " + std::to_string(id) + " " + Utf8(name));
  }
  void OnGroupOrder(const uint16_t* ids, size_t count) override {
    std::string line = "order";
    for (size_t i = 0; i < count; ++i) line += " " + std::to_string(ids[i]);
    Log(line);
  }
  void OnPresence(uint32_t uin, int image, bool takesUcs2) override {
    Log("image " + std::to_string(uin) + " " + std::to_string(image) + (takesUcs2 ? " ucs2" : ""));
    for (auto& row : rows)
      if (row.uin == uin) {
        row.image = image;
        row.takesUcs2 = takesUcs2;
      }
  }
  void OnText(uint32_t uin, const char16_t* text, int64_t sentTime) override {
    Log("text " + std::to_string(uin) + " " + Utf8(text) + (sentTime ? " @" + std::to_string(sentTime) : ""));
  }
  void OnTypingNotice(uint32_t uin, TypingNotice notice) override {
    Log("typing " + std::to_string(uin) + " " + std::to_string(int(notice)));
  }
  void OnRenameAnswer(uint16_t code) override { Log("renamed " + std::to_string(code)); }
  void OnAuthRequest(const uint8_t* frame) override { Log("authrequest " + WholeFrame(frame)); }
  void OnAuthReply(const uint8_t* frame) override { Log("authreply " + WholeFrame(frame)); }
  void OnAuthRequestMessage(const uint8_t* frame) override { Log("authdialog " + WholeFrame(frame)); }
  void OnSignedOn(uint16_t statusWord) override { Log("signon " + std::to_string(statusWord)); }
  void OnDetails(const char16_t* nickname, const char16_t* first, const char16_t* last,
                 const char16_t* email) override {
    Log("details " + Utf8(nickname) + "|" + Utf8(first) + "|" + Utf8(last) + "|" + Utf8(email));
  }
  void OnSearchResult(uint32_t uin, const char16_t* nickname, const char16_t* first, const char16_t* last,
                      const char16_t* email) override {
    Log("result " + std::to_string(uin) + " " + Utf8(nickname) + "|" + Utf8(first) + "|" + Utf8(last) + "|" +
        Utf8(email));
  }
  void OnNoUsersFound() override { Log("nousers"); }
  void OnAddedYou(uint32_t uin) override { Log("addedyou " + std::to_string(uin)); }
  void OnPendingContact(uint32_t uin, const char16_t* nickname) override {
    Log("pending " + std::to_string(uin) + " " + Utf8(nickname));
  }

  const Row* FindRow(uint32_t uin) const {
    for (auto& row : rows)
      if (row.uin == uin) return &row;
    return nullptr;
  }

  std::vector<Row> rows;
  std::vector<std::string> log;

 private:
  void Log(const std::string& line) { log.push_back(line); }
  static std::string WholeFrame(const uint8_t* frame) { return HexOf(frame, FlapFrameSize(frame)); }
};

// Builds bytes field by field: big-endian unless the method says little-endian.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Bytes& Be16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
  Bytes& Be32(uint32_t v) { return Be16(uint16_t(v >> 16)).Be16(uint16_t(v)); }
  Bytes& Le16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  Bytes& Le32(uint32_t v) { return Le16(uint16_t(v)).Le16(uint16_t(v >> 16)); }
  Bytes& Raw(const ByteVector& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }
  Bytes& Text(const std::string& s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  // One length byte, then the text (a Uin in presence, message and notice SNACs).
  Bytes& ByteCounted(const std::string& s) { return U8(uint8_t(s.size())).Text(s); }
  // A 16-bit big-endian length, then the bytes.
  Bytes& Counted(const ByteVector& v) { return Be16(uint16_t(v.size())).Raw(v); }
  Bytes& Tlv(uint16_t type, const ByteVector& value) { return Be16(type).Counted(value); }
  // A directory string: little-endian length counting the NUL, the text, the NUL.
  Bytes& DirString(const std::string& s) { return Le16(uint16_t(s.size() + 1)).Text(s).U8(0); }
  operator ByteVector() const { return b_; }
  const ByteVector& Get() const { return b_; }

 private:
  ByteVector b_;
};

// A server frame: FLAP header (channel 2, length filled), SNAC header, data.
inline ByteVector Snac(uint16_t family, uint16_t subtype, const ByteVector& data = {}, uint16_t flags = 0,
                       uint32_t requestId = 0) {
  return Bytes()
      .U8(0x2A)
      .U8(0x02)
      .Be16(0x1234)
      .Be16(uint16_t(10 + data.size()))
      .Be16(family)
      .Be16(subtype)
      .Be16(flags)
      .Be32(requestId)
      .Raw(data);
}

// SNAC(15,03) carrying one meta reply: TLV 1 holding the little-endian block of `type` for
// ownUin, then `body` (for 0x07DA the body starts with the meta subtype).
inline ByteVector MetaReply(uint16_t type, const ByteVector& body, uint32_t ownUin = 123456789) {
  ByteVector block = Bytes().Le16(uint16_t(8 + body.size())).Le32(ownUin).Le16(type).Le16(2).Raw(body);
  return Snac(0x0015, 0x0003, Bytes().Tlv(0x0001, block));
}

// The meta reply 0x0041 holding one stored message from `uin`: its date, type, flags, the
// length with NUL, the text, NUL.
inline ByteVector OfflineMessageReply(uint32_t uin, uint8_t type, const std::string& text) {
  return MetaReply(0x0041, Bytes()
                               .Le32(uin)
                               .Le16(2024)
                               .U8(5)
                               .U8(17)
                               .U8(9)
                               .U8(30)
                               .U8(type)
                               .U8(0)
                               .Le16(uint16_t(text.size() + 1))
                               .Text(text)
                               .U8(0));
}

// One fresh protocol context with recording fakes; OwnUinText 123456789.
struct ProtocolHarness {
  ProtocolHarness() { std::strcpy(settings.OwnUinText, "123456789"); }

  // Dispatches `frame` from a heap block of exactly `size` bytes (default: all of it).
  void Dispatch(const ByteVector& frame, size_t size = SIZE_MAX) {
    if (size > frame.size()) size = frame.size();
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(copy.get(), frame.data(), size);
    DispatchSnac(context, copy.get(), size);
  }

  RecordingSink sink;
  FakeFrontend frontend;
  Settings settings{};
  ProtocolState state;
  ProtocolContext context{sink, frontend, settings, state};
};
