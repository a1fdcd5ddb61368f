// Frames as the session thread hands them on: each block's frames through the handlers into
// events, and the events queued for the windows at the block's end, under the session's number
// (or, for a block of a session the user ended meanwhile, another). For the tests that put
// server frames through the real windows.
#pragma once
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "net/session.h"
#include "net/session_events.h"
#include "protocol/dispatch.h"
#include "protocol/protocol_state.h"
#include "protocol/session_events.h"
#include "tests/native/protocol_fakes.h"
#include "tests/win32/thread_pump.h"

struct SessionBlock {
  SessionBlock() = default;
  SessionBlock(std::initializer_list<ByteVector> given) : frames(given) {}
  std::vector<ByteVector> frames;
  // Texts handed to the front end as they are, after the frames (longer than a handler would
  // pass).
  std::vector<std::pair<uint32_t, std::u16string>> texts;
  bool stale = false;
};

// The session's side of a run: what the handlers send goes to `sink`.
struct SessionBlocks {
  std::vector<SessionBlock> blocks;
  RecordingSink sink;
  Settings settings{};
};

inline void QueueBlocks(SessionBlocks& run) {
  std::strcpy(run.settings.OwnUinText, "123456789");
  for (const SessionBlock& block : run.blocks) {
    EventChain events;
    EventFrontend frontend(events, CurrentSessionNumber() + (block.stale ? 1 : 0));
    ProtocolContext context{run.sink, frontend, run.settings, g_protocol};
    for (const ByteVector& frame : block.frames) DispatchSnac(context, frame.data(), frame.size());
    for (const auto& [uin, text] : block.texts) frontend.OnText(uin, text.c_str(), 0);
    QueueSessionEvents(events);
  }
}

inline DWORD WINAPI QueueBlocksOnThread(void* run) {
  QueueBlocks(*static_cast<SessionBlocks*>(run));
  return 0;
}

// Queues the blocks from a second thread, as the session thread does, then lets this thread's
// windows take the events.
inline bool DeliverBlocks(SessionBlocks& run) {
  if (!RunOnSecondThread(QueueBlocksOnThread, &run)) return false;
  PumpUntilEnded(nullptr);
  return true;
}
