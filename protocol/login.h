// The frames of the login handshake: the LoginFrame with the roasted password, the
// authorization server's reply, the CloseFrame that ends a connection, and the SignOnFrame
// that carries the reply's cookie to the session server.
#pragma once
#include <cstddef>
#include <cstdint>

// Uin and password are at most 15 characters each; the LoginFrame is then at most 153 bytes.
constexpr size_t kMaxLoginText = 15;
constexpr size_t kLoginScratchSize = 512;
constexpr size_t kCloseFrameSize = 6;
constexpr size_t kMaxCookieSize = kLoginScratchSize - 4;  // the count shares the scratch

// The session server's address and the authorization cookie from a successful reply.
struct LoginResult {
  char SessionHost[32];  // host part of the address text, at most 31 characters
  uint32_t SessionPort;  // low 16 bits used
  struct {
    uint32_t size;
    uint8_t bytes[kMaxCookieSize];
  } LoginCookie;
};

// XORs the password with the published OSCAR roasting table into `out` (length bytes); the
// password itself is left alone. A roasted zero byte is a byte like any other.
void RoastPassword(const char* password, size_t length, uint8_t* out);

// Builds the LoginFrame for `uin` and `password` (each cut to 15 characters) and stamps it
// with the next sequence number. Returns its size, or 0 when `capacity` is too small.
size_t BuildLoginFrame(const char* uin, const char* password, uint8_t* buffer, size_t capacity);

// The 6-byte channel-4 frame that ends a connection, stamped with the next sequence number.
void BuildCloseFrame(uint8_t frame[kCloseFrameSize]);

// The 6-byte channel-5 frame that keeps an idle session connection open; sequence 0, stamped
// by the sink that sends it.
void BuildKeepAliveFrame(uint8_t frame[kCloseFrameSize]);

// The SignOnFrame carrying `cookie`, stamped with the next sequence number. Returns its size
// (14 + cookie size), or 0 when `capacity` is too small.
size_t BuildSignOnFrame(const uint8_t* cookie, size_t cookieSize, uint8_t* buffer, size_t capacity);

// Reads the authorization server's reply: `held` bytes from its FLAP marker. The address
// (TLV 5, "host:port") and the cookie (TLV 6) are found by type. False, with `result`
// unspecified, for a refusal and for any reply that does not fit: an incomplete frame, a
// TLV running past the frame, no address or cookie, an address without ':' or longer than
// 31 characters, a cookie longer than the scratch holds.
bool ParseLoginReply(const uint8_t* reply, size_t held, LoginResult& result);

// Why the authorization server refused a login, from its error code (TLV 0x0008).
enum class LoginRefusal {
  kWrongLogin,   // 0x0001, 0x0004, 0x0005: the Uin or the password
  kRateLimited,  // 0x0018, 0x001D: too many attempts for now
  kOther,        // any other code, or a reply that says nothing readable
};
LoginRefusal ClassifyLoginRefusal(const uint8_t* reply, size_t held);

// The 16-bit value of the first TLV of `type` in a channel-4 frame (a login reply or the
// session server's goodbye), `held` bytes from its FLAP marker; read within the frame only.
// false when the frame holds no such TLV of at least two bytes.
bool FindEndTlv16(const uint8_t* frame, size_t held, uint16_t type, uint16_t& value);

// The goodbye's error code (TLV 0x0009) that says this Uin signed on from another place.
constexpr uint16_t kSignedOnElsewhere = 0x0001;
// The goodbye's error code, 0 when it gives none.
uint16_t GoodbyeCode(const uint8_t* frame, size_t held);
