// The MessageFrame (one typed text to one contact, SNAC(04,06) on message channel 1) and the
// cutting of a long text into frames that each carry no more than the server takes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"
#include "util/code_page.h"
#include "util/growable.h"

// Bytes of text one MessageFrame carries at most.
constexpr size_t kMessageTextMax = 511;
// 52 bytes of framing, up to 10 Uin digits, the text.
constexpr size_t kMessageFrameMax = 52 + 10 + kMessageTextMax;

// Builds the frame for `uin` with `length` bytes of text in character set `charset`
// (util/charset.h) into `buffer`, sequence number left 0. Returns the frame size (52 + digits
// + length), or 0 when the text is empty, longer than kMessageTextMax, or the buffer is too
// small.
size_t BuildMessageFrame(uint8_t* buffer, size_t capacity, uint32_t uin, uint16_t charset,
                         const uint8_t* bytes, size_t length);

// Tells whether a byte starts a two-byte character of the local code page. Null means a
// single-byte code page.
using LeadBytePredicate = bool (*)(unsigned char);

// How many bytes of a text (`length` bytes in character set `charset`) go into the next
// frame: all of them when they fit; otherwise up to and with the last space that fits, and
// without a space as many as fit. Never inside a character (a UCS-2 unit, a surrogate pair, a
// two-byte character of the code page) nor between the CR and the LF of a line break.
size_t MessagePieceLength(uint16_t charset, const uint8_t* bytes, size_t length,
                          LeadBytePredicate isLeadByte);

// Every MessageFrame of one text for `uin`, cut by MessagePieceLength, back to back at the
// end of `frames` (sequence numbers 0). false, with `frames` as it was, when the text is
// empty or there is no memory for them.
bool BuildMessageFrames(Growable<uint8_t, 1024>& frames, uint32_t uin, uint16_t charset, const uint8_t* bytes,
                        size_t length, LeadBytePredicate isLeadByte);

// Sends a typed text (n UTF-16 units) to `uin`: in the form EncodeMessageText chooses
// (util/outgoing_text.h), cut into MessageFrames, all handed to the sink at once
// (FrameSink::SendFrames). true when the sink took them all; an empty text sends nothing,
// draws no sequence number and is true. false when the sink refused them (nothing was sent
// then). `receipt` (may be null) goes with them to the sink.
bool SendWideMessageText(FrameSink& sink, uint32_t uin, const char16_t* text, size_t n, bool contactTakesUcs2,
                         const SendReceipt* receipt = nullptr, LeadBytePredicate isLeadByte = IsAnsiLeadByte);
