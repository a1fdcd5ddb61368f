// Senders of the handlers' fixed frames, and the builder of the add-item frame. The windows
// use them too (details, authorization, Find/Add, Delete User), so each layout has one home.
#pragma once
#include <cstddef>
#include <cstdint>

#include <cstring>

#include "protocol/frame.h"

// Hands a finished frame to the sink whole; the sink stamps the next sequence number into what
// it sends.
bool StampAndSend(FrameSink& sink, uint8_t* frame, size_t size);

// Sends a fixed image unchanged but for its sequence, from a copy of the caller's own.
// Each sender says whether the frame went out whole (the windows tell the user when not).
template <size_t N>
bool SendImage(FrameSink& sink, const uint8_t (&image)[N]) {
  uint8_t frame[N];
  std::memcpy(frame, image, N);
  return StampAndSend(sink, frame, N);
}

// SNAC(13,11) and SNAC(13,12), the brackets around an edit of the server-stored list.
bool SendEditBegin(FrameSink& sink);
bool SendEditEnd(FrameSink& sink);

// One edit of the server-stored list: the edit start goes out when it is made, and an edit
// that began is always ended when it goes, whatever became of the frames in between (the
// server would otherwise hold the list open for an edit that never ends).
class ListEdit {
 public:
  explicit ListEdit(FrameSink& sink) : sink_(sink), begun_(SendEditBegin(sink)) {}
  ~ListEdit() {
    if (begun_) SendEditEnd(sink_);
  }
  ListEdit(const ListEdit&) = delete;
  ListEdit& operator=(const ListEdit&) = delete;
  bool Begun() const { return begun_; }
  // Sends the edit end now; false when it did not go out (or the edit never began).
  bool End() {
    const bool began = begun_;
    begun_ = false;
    return began && SendEditEnd(sink_);
  }

 private:
  FrameSink& sink_;
  bool begun_;
};

// SNAC(15,02): ask for the short information of targetUin.
bool SendShortInfoRequest(FrameSink& sink, uint32_t ownUin, uint32_t targetUin);
// SNAC(15,02): ask for, or delete, the offline messages stored for ownUin.
void SendOfflineRequest(FrameSink& sink, uint32_t ownUin);
void SendOfflineDelete(FrameSink& sink, uint32_t ownUin);

// Room for an add-item frame whose nickname comes from a 1024-byte buffer, plus a few
// extra TLVs.
constexpr size_t kAddItemFrameCapacity = 1104;

// SNAC(13,08): add a buddy named by its Uin text, with these itemIds (group id, item id in
// wire order) and a TLV block holding the nickname TLV 0x0131 followed by `extraTlvs`
// (already encoded TLVs, counted in the block length). Sequence 0; returns the frame size,
// or 0 when it does not fit `capacity`.
size_t BuildAddItemFrame(uint8_t* out, size_t capacity, const char* uinText, const uint8_t itemIds[4],
                         const char* nickname, const uint8_t* extraTlvs = nullptr, size_t extraSize = 0);
