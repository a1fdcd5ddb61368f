// The directory search frames of the Find/Add window: by Uin, by e-mail, by name. Each builder
// writes a finished frame into the caller's buffer with sequence 0; the sender stamps it just
// before handing it to the sink.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSearchByUinFrameSize = 36;
// Longest input the searches take: the e-mail field holds 63 characters, each name field 31.
constexpr size_t kMaxSearchEmail = 63;
constexpr size_t kMaxSearchName = 31;
// Room for the largest search frame (three name TLVs of 31 characters).
constexpr size_t kSearchFrameCapacity = 160;

// SNAC(15,02) meta request 0x051F: the directory entry of `uin`. Returns 36.
size_t BuildSearchByUinFrame(uint8_t* out, size_t capacity, uint32_t ownUin, uint32_t uin);
// SNAC(15,02) white-pages search 0x055F with the e-mail TLV 0x015E, sent even for an empty
// address. Texts longer than kMaxSearchEmail are cut. Returns the size, 0 if it does not fit.
size_t BuildEmailSearchFrame(uint8_t* out, size_t capacity, uint32_t ownUin, const char* email);
// The same search by name: one TLV for each non-empty field (nickname 0x0154, first name
// 0x0140, last name 0x014A, in that order), each cut to kMaxSearchName. Returns 0 when all
// three are empty: there is nothing to search for.
size_t BuildNameSearchFrame(uint8_t* out, size_t capacity, uint32_t ownUin, const char* nickname,
                            const char* first, const char* last);
