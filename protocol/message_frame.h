// The MessageFrame (one typed text to one contact, SNAC(04,06) on message channel 1) and the
// cutting of a long text into frames that each carry no more than the server takes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"

// Bytes of text one MessageFrame carries at most.
constexpr size_t kMessageTextMax = 511;
// 52 bytes of framing, up to 10 Uin digits, the text.
constexpr size_t kMessageFrameMax = 52 + 10 + kMessageTextMax;

// Builds the frame for `uin` with `length` bytes of `text` (sent as they are, character set
// 0) into `buffer`, sequence number left 0. Returns the frame size (52 + digits + length), or
// 0 when the text is empty, longer than kMessageTextMax, or the buffer is too small.
size_t BuildMessageFrame(uint8_t* buffer, size_t capacity, uint32_t uin, const char* text, size_t length);

// Tells whether a byte starts a two-byte character of the local code page. Null means a
// single-byte code page.
using LeadBytePredicate = bool (*)(unsigned char);

// How many bytes of `text` (`length` in all) go into the next frame: all of them when they
// fit, otherwise as many as fit without splitting a two-byte character or a CR LF pair.
size_t MessagePieceLength(const char* text, size_t length, LeadBytePredicate isLeadByte);

// Lays `text` (`length` bytes) out as the MessageFrames that carry it to `uin`, back to back,
// cut as MessagePieceLength cuts it. With a null `out` only counts: returns the bytes the
// frames take, or, with `out`, writes them (at most `capacity`) and returns their size; 0 for
// an empty text or a buffer too small.
size_t BuildMessageFrames(uint8_t* out, size_t capacity, uint32_t uin, const char* text, size_t length,
                          LeadBytePredicate isLeadByte);

// Sends `text` to `uin` as consecutive MessageFrames, all of them or none (the sink is handed
// them at once, with `receipt`, which may be null). Returns the bytes of text that went out:
// all of them, or 0. An empty text sends nothing and draws no sequence number.
size_t SendMessageText(FrameSink& sink, uint32_t uin, const char* text, size_t length,
                       LeadBytePredicate isLeadByte, const SendReceipt* receipt = nullptr);
