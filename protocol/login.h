// The frames of the login handshake: the LoginFrame with the roasted password, the frames of
// the login that proves the password with an MD5 digest of it and the server's key, the
// authorization server's reply (on channel 4, or as a SNAC after the MD5 login), the
// CloseFrame that ends a connection, and the SignOnFrame that carries the reply's cookie to
// the session server.
#pragma once
#include <cstddef>
#include <cstdint>

// The Uin is at most 15 characters, the password at most 16; the LoginFrame is then at most
// 154 bytes and the MD5 login request at most 160.
constexpr size_t kMaxUinText = 15;
constexpr size_t kMaxPasswordText = 16;
constexpr size_t kLoginScratchSize = 512;
constexpr size_t kCloseFrameSize = 6;
// Every cookie a reply can carry fits the SignOnFrame: its FLAP length holds the version
// dword, the TLV header and the cookie.
constexpr size_t kMaxCookieSize = 0xFFFF - 8;
constexpr size_t kMaxSignOnFrameSize = 6 + 8 + kMaxCookieSize;

// The authorization family, in which the MD5 login runs on the login connection.
constexpr uint16_t kFamilyAuth = 0x0017;
constexpr uint16_t kAuthLoginRequest = 0x0002;
constexpr uint16_t kAuthLoginReply = 0x0003;
constexpr uint16_t kAuthKeyRequest = 0x0006;
constexpr uint16_t kAuthKeyReply = 0x0007;
// The size of the channel-1 frame that opens the MD5 login: the FLAP version alone.
constexpr size_t kFlapVersionFrameSize = 10;

// The session server's address and the authorization cookie from a successful reply. Large
// (the cookie may be nearly 64 KiB): callers keep it on the heap.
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

// Builds the LoginFrame for `uin` (cut to 15 characters) and `password` (cut to 16) and
// stamps it with the next sequence number. Returns its size, or 0 when `capacity` is too small.
size_t BuildLoginFrame(const char* uin, const char* password, uint8_t* buffer, size_t capacity);

// The MD5 login, in the order it is sent. Each frame is stamped with the next sequence number.
// The channel-1 frame holding only the FLAP version: kFlapVersionFrameSize bytes.
void BuildFlapVersionFrame(uint8_t frame[kFlapVersionFrameSize]);
// SNAC(17,06) asking for the key, with the Uin (cut to 15 characters). Its size, or 0.
size_t BuildKeyRequestFrame(const char* uin, uint8_t* buffer, size_t capacity);
// The key of the server's SNAC(17,07) (`held` bytes from its FLAP marker): its 2-byte length
// and that many bytes, all within the frame. false for any other frame or a key that runs
// past it.
bool ParseKeyReply(const uint8_t* frame, size_t held, const uint8_t*& key, size_t& keySize);
// The digest the MD5 login sends in place of the password: MD5 of the key, the password (cut
// to 16 characters) and "AOL Instant Messenger (SM)".
void PasswordDigest(const uint8_t* key, size_t keySize, const char* password, uint8_t digest[16]);
// SNAC(17,02): the Uin, the digest of the password with `key`, and the client identity the
// LoginFrame carries. Its size, or 0 when `capacity` is too small.
size_t BuildMd5LoginFrame(const char* uin, const char* password, const uint8_t* key, size_t keySize,
                          uint8_t* buffer, size_t capacity);

// The 6-byte channel-4 frame that ends a connection, stamped with the next sequence number.
void BuildCloseFrame(uint8_t frame[kCloseFrameSize]);

// The 6-byte channel-5 frame that keeps an idle session connection open; sequence 0, stamped
// by the sink that sends it.
void BuildKeepAliveFrame(uint8_t frame[kCloseFrameSize]);

// The SignOnFrame carrying `cookie`, stamped with the next sequence number. Returns its size
// (14 + cookie size), or 0 when `capacity` is too small.
size_t BuildSignOnFrame(const uint8_t* cookie, size_t cookieSize, uint8_t* buffer, size_t capacity);

// Whether a frame (`held` bytes from its FLAP marker) is the authorization server's answer to
// a login: a channel-4 frame, or SNAC(17,03). Both carry the same TLVs and are read alike.
bool IsLoginReply(const uint8_t* frame, size_t held);

// Reads the authorization server's reply: `held` bytes from its FLAP marker. The address
// (TLV 5, "host:port") and the cookie (TLV 6) are found by type. False, with `result`
// unspecified, for a refusal and for any reply that does not fit: an incomplete frame, a
// TLV running past the frame, no address or cookie, an address without ':' or longer than
// 31 characters.
bool ParseLoginReply(const uint8_t* reply, size_t held, LoginResult& result);

// Why the authorization server refused a login, from its error code (TLV 0x0008).
enum class LoginRefusal {
  kWrongLogin,   // 0x0001, 0x0004, 0x0005: the Uin or the password
  kRateLimited,  // 0x0018, 0x001D: too many attempts for now
  kOther,        // any other code, or a reply that says nothing readable
};
LoginRefusal ClassifyLoginRefusal(const uint8_t* reply, size_t held);

// The goodbye's error code (TLV 0x0009) that says this Uin signed on from another place.
constexpr uint16_t kSignedOnElsewhere = 0x0001;
// The goodbye's error code (a channel-4 frame, `held` bytes from its FLAP marker), 0 when it
// gives none.
uint16_t GoodbyeCode(const uint8_t* frame, size_t held);
