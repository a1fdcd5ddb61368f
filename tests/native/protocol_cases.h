// Tables of server frames for the protocol handlers' tests, each checked on a fresh harness.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>

#include "tests/native/protocol_fakes.h"

// Each case's frame dispatched to a fresh harness: the front end logs exactly the case's lines
// and nothing is sent. Cases have a name, a frame and a log.
template <class Case, size_t N>
void ExpectEachFrameLogs(const Case (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, c.log);
    EXPECT_TRUE(h.sink.frames.empty());
  }
}
