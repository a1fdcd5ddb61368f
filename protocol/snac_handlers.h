// The handlers that the dispatch table reaches. Each gets a bounded reader over the whole
// frame (6 + FLAP length bytes) and reads fields at their frame offsets through it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/dispatch.h"

// Sign-on, driven by the server: each step answers one server SNAC.
void AnswerServerReady(ProtocolContext& context);     // SNAC(01,03)
void AnswerFamilyVersions(ProtocolContext& context);  // SNAC(01,18)
void CompleteSignOn(ProtocolContext& context);        // after the last part of SNAC(13,06)

void ParseRoster(ProtocolContext& context, FrameReader frame);     // SNAC(13,06)
void ContactOnline(ProtocolContext& context, FrameReader frame);   // SNAC(03,0B)
void ContactOffline(ProtocolContext& context, FrameReader frame);  // SNAC(03,0C)
void EditAnswer(ProtocolContext& context, FrameReader frame);      // SNAC(13,0E)

void IncomingMessage(ProtocolContext& context, FrameReader frame);       // SNAC(04,07)
void OfflineMessage(ProtocolContext& context, FrameReader frame);        // meta reply 0x0041
void OfflineMessagesEnd(ProtocolContext& context);                       // meta reply 0x0042
void TypingNoticeReceived(ProtocolContext& context, FrameReader frame);  // SNAC(04,14)
// When an offline message (meta reply 0x0041, the whole frame) was sent: its date fields are
// the server's time, GMT. false when they do not lie in the frame or are not a date and time.
bool ReadOfflineMessageTime(FrameReader frame, int64_t* utcSeconds);
// Acts on an ICQ message type: 1 plain text, 6 authorization request; others do nothing.
// `text` is the received bytes, `size` of them at most, ended earlier by a NUL (a zero unit in
// UCS-2); `charset` is its character-set word (kCharsetAscii when the message carries none);
// `sentTime` when a text that waited on the server was sent (0 for one that comes now).
void RouteIcqMessage(ProtocolContext& context, uint8_t type, uint32_t senderUin, uint16_t charset,
                     const uint8_t* text, size_t size, int64_t sentTime = 0);

void MetaInformationReply(ProtocolContext& context, FrameReader frame);  // meta reply 0x07DA
void AddedYouNotice(ProtocolContext& context, FrameReader frame);        // SNAC(13,1C)

// The own Uin as a number, as written into the meta requests.
uint32_t OwnUin(const ProtocolContext& context);
