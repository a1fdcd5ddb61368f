// Authorization frames: the three the program sends (advance grant, request, reply) and the
// bounded reading of the two it receives (someone's request, someone's answer).
#pragma once
#include <cstddef>
#include <cstdint>

// Room for any of the three sent frames (the Uin is at most 10 digits).
constexpr size_t kAuthFrameCapacity = 40;

// Builders write a finished frame with sequence 0; the sender stamps it before sending.
// SNAC(13,14): grant `uin` authorization in advance, no reason. 19 + digits bytes.
size_t BuildFutureAuthFrame(uint8_t* out, size_t capacity, uint32_t uin);
// SNAC(13,18): ask `uin` for authorization, no request text. 21 + digits bytes.
size_t BuildAuthRequestFrame(uint8_t* out, size_t capacity, uint32_t uin);
// SNAC(13,1A): answer `uin`'s request, granted or refused, no reason. 22 + digits bytes.
size_t BuildAuthReplyFrame(uint8_t* out, size_t capacity, uint32_t uin, bool grant);

// What a received SNAC(13,19) or SNAC(13,1B) says: views into the frame, valid while it is.
// Fields that the frame does not hold in full are cut where the frame ends.
struct AuthNotice {
  const char* uinText = "";
  size_t uinLength = 0;
  const char* reason = "";
  size_t reasonLength = 0;
  bool granted = false;  // an answer's byte: 1 granted, anything else denied
};

// `frame` points at the FLAP marker; nothing past 6 + its FLAP length is read.
AuthNotice ReadAuthRequest(const uint8_t* frame);
// The same for an answer, which holds a granted/refused byte between the Uin and the reason.
AuthNotice ReadAuthReply(const uint8_t* frame);
