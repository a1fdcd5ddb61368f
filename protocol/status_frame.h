// The frame that tells the session server the user's own presence.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kStatusFrameSize = 24;

// The status flags each of the two status frames has always carried: the sign-on's and the
// later changes'.
constexpr uint16_t kSignOnStatusFlags = 0x1000;
constexpr uint16_t kChangeStatusFlags = 0x0002;

// SNAC(01,1E) with the status TLV carrying `flags` and `word`; sequence 0, stamped when it is
// sent. Each caller builds in its own storage, so the two threads never share a frame.
void BuildStatusFrame(uint8_t frame[kStatusFrameSize], uint16_t flags, uint16_t word);
