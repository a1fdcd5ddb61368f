// Test support for the dialogs: a recording sink standing in for the session, a contact list
// of the program's kind in a hidden window, the catching of message boxes, and the scripting
// of a modal run step by step from timer ticks on this thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/frame.h"

// What the windows send through; `state` says whether there is a session and whether the
// socket takes the frames.
struct RecordingSink : FrameSink {
  enum State { kConnected, kNoSession, kSendFails } state = kConnected;
  // While connected: how many more frames the socket takes (-1 for no end).
  int acceptLeft = -1;
  // The one frame refused, counting every frame handed on from 0 (-1: none); those after it
  // are taken again.
  int refuse = -1;
  int attempts = 0;
  std::vector<std::vector<uint8_t>> frames;
  bool SendFrame(const uint8_t* frame, size_t size) override;
};
extern RecordingSink g_sink;

// Installs g_sink as the session's (emptied, connected), a fresh contact list as g_windows.contactList,
// the own Uin 123456789, RosterGroupId 12 34 and ShortInfoTarget 0; removes them afterwards.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The row's text in UTF-8.
  static void AddContact(const char* text, uint32_t uin, int image = 2);
  static std::vector<std::string> ContactTexts();

 private:
  HWND parent_ = nullptr;
};

// A box shown by a window: its caption, text and owner (compared by caption and text).
struct Box {
  std::string caption, text;
  HWND owner = nullptr;
  bool operator==(const Box& o) const { return caption == o.caption && text == o.text; }
};
void PrintTo(const Box& box, std::ostream* out);
// Runs `action`; every message box it shows is read and answered with OK.
std::vector<Box> CatchBoxes(const std::function<void()>& action);

// Opens a modal run with `open` and runs `steps` on the modal dialog (the newest visible
// window of this thread with that title), one per timer tick. A run the steps do not end is
// ended after them with a failure, so no test waits for ever. Returns what `open` returned.
INT_PTR RunModal(const char* title, const std::function<INT_PTR()>& open,
                 std::vector<std::function<void(HWND dialog)>> steps);

// The sequence number of a sent frame, and its bytes as hexadecimal pairs with the sequence
// shown as "ss ss", so expected frames read like a packet dump.
uint16_t SequenceOf(const std::vector<uint8_t>& frame);
std::string Masked(const std::vector<uint8_t>& frame);

// A window's text: its UTF-16 as UTF-8.
std::string TextOf(HWND window);
std::string ItemText(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
