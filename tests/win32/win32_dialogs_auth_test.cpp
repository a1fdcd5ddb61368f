// The Authorization Request and Reply, User Details and About windows made from their real
// templates: what each shows from the frame or Uin it opens with, the frames its buttons send,
// how each one ends, and what happens when nothing can be sent.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dialogs/about.h"
#include "dialogs/authorization.h"
#include "dialogs/about_ids.h"
#include "dialogs/authorization_ids.h"
#include "dialogs/details_ids.h"
#include "dialogs/details.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "tests/native/hex.h"
#include "tests/win32/dialogs_support.h"
#include "ui/window_state.h"

namespace {

// The owner window is not given here, so tests that care which window owns the box compare
// boxes[0].owner separately.
const Box kNotSent = {"Tovi - Error", "Not sent: you are not connected."};

// SNAC(13,19) from 123456 with the reason "hello".
const char kRequest[] =
    "2A 02 00 01 00 18 00 13 00 19 00 00 00 00 00 00 06 31 32 33 34 35 36 00 05 68 65 6C 6C 6F";

// The windows that received WM_NCACTIVATE, which is how a caption flashes.
std::set<HWND> g_ncActivated;
// A WH_CALLWNDPROC hook runs before the target window's own procedure gets a sent message, so a
// window is recorded even while it is still inside its creation call. Every call is passed on with
// CallNextHookEx, whatever its code, so other hooks on the thread keep working.
LRESULT CALLBACK WatchNcActivate(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_NCACTIVATE) g_ncActivated.insert(message->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps each window a test opens in opened_, so one left open by a failed assertion or by design
// does not reach the next test.
class AuthWindowTest : public DialogTest {
 protected:
  // IsWindow filters out the windows a test already closed, and also null handles, since handles
  // are stored before they are checked. The base teardown runs last, after these windows are gone.
  void TearDown() override {
    for (HWND window : opened_)
      if (IsWindow(window)) DestroyWindow(window);
    DialogTest::TearDown();
  }
  // The request window as the main window opens it for a SNAC(13,19) event.
  HWND OpenRequest(const char* frame) {
    // The frame bytes live only until this function returns, while tests read the controls
    // afterwards. The window therefore has to take all it needs from the frame while it is being
    // opened.
    const std::vector<uint8_t> bytes = Hex(frame);
    HWND window = OpenAuthRequestWindow(bytes.data());
    opened_.push_back(window);
    return window;
  }
  std::vector<HWND> opened_;
};

TEST_F(AuthWindowTest, RequestShowsTheUinAndReasonAndFlashes) {
  // The length 0x18 is 24: ten bytes of SNAC header, then 1 + 6 for the counted Uin and 2 + 5 for
  // the counted reason. With the six bytes in front, the Uin's length byte sits at offset 16.
  const std::vector<uint8_t> frame = Hex(kRequest);
  // The set is global and outlives a test, so handles from an earlier run have to go before the
  // hook starts filling it.
  g_ncActivated.clear();
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchNcActivate, nullptr, GetCurrentThreadId());
  // Made but not shown yet, so a caption change can come only from the window itself.
  HWND window = CreateDialogParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_AUTH_REQUEST), nullptr,
                                   AuthRequestDialogProc, LPARAM(frame.data()));
  // Unhooked before the first assertion, because a failing ASSERT returns at once and would leave
  // the hook on the thread for later tests.
  UnhookWindowsHookEx(hook);
  opened_.push_back(window);
  ASSERT_TRUE(window);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(g_ncActivated.count(window)) << "the caption did not flash";
  EXPECT_EQ(ItemText(window, IDC_AUTH_UIN), "123456");
  EXPECT_EQ(ItemText(window, IDC_AUTH_REASON), "hello");
  // The window keeps the Uin as a number in GWLP_USERDATA, apart from the text in the Uin control.
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 123456);
  EXPECT_EQ(GetWindowLongPtrW(window, DWLP_USER), 0) << "the conversation windows' slot is left alone";
  EXPECT_TRUE(Enabled(window, IDC_AUTH_ADD));
}

// One incoming frame and the two texts the window must show for it; name only labels a failure.
struct RequestCase {
  const char* name;
  const char* frame;
  const char* uin;
  const char* reason;
};

// In the first frame the extra block is a two-byte length, 00 06, plus six bytes, which moves the
// Uin's length byte from 16 to 16 + 2 + 6 = 24. In the third the reason claims 0x40 = 64 bytes but
// only two are left, so "hi" is shown. In the last the Uin claims nine digits and has two, which
// leaves nothing for a reason.
const RequestCase kRequests[] = {
    {"flags 0x8000 and a six-byte block: read from offset 24",
     "2A 02 00 01 00 20 00 13 00 19 80 00 00 00 00 00 00 06 AA BB CC DD EE FF"
     " 06 31 32 33 34 35 36 00 05 68 65 6C 6C 6F",
     "123456", "hello"},
    {"reason length 0: an empty box",
     "2A 02 00 01 00 13 00 13 00 19 00 00 00 00 00 00 06 31 32 33 34 35 36 00 00", "123456", ""},
    {"reason running past the frame: the part there",
     "2A 02 00 01 00 15 00 13 00 19 00 00 00 00 00 00 06 31 32 33 34 35 36 00 40 68 69", "123456", "hi"},
    {"Uin running past the frame: the part there, no reason",
     "2A 02 00 01 00 0D 00 13 00 19 00 00 00 00 00 00 09 37 37", "77", ""},
};

TEST_F(AuthWindowTest, RequestFramesOfEveryShape) {
  for (const RequestCase& c : kRequests) {
    SCOPED_TRACE(c.name);
    HWND window = OpenRequest(c.frame);
    ASSERT_TRUE(window);
    // OpenAuthRequestWindow also shows the window, unlike the bare CreateDialogParamA call in the
    // flash test, which leaves it hidden.
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(ItemText(window, IDC_AUTH_UIN), c.uin);
    EXPECT_EQ(ItemText(window, IDC_AUTH_REASON), c.reason);
    DestroyWindow(window);  // a window open for the Uin would take the next request
  }
}

// The two replies differ in a single byte, the one after the Uin at offset 23: 1 grants and 0
// denies. The size is 6 + 10 + 7 + 1 + 4 = 28 bytes.
TEST_F(AuthWindowTest, AuthorizeAndDenySendTheReplyAndDisableBoth) {
  const struct {
    int button;
    const char* frame;
  } cases[] = {
      {IDC_AUTH_GRANT, "2A 02 ss ss 00 16 00 13 00 1A 00 00 00 01 00 1A 06 31 32 33 34 35 36 01 00 00 00 00"},
      {IDC_AUTH_DENY, "2A 02 ss ss 00 16 00 13 00 1A 00 00 00 01 00 1A 06 31 32 33 34 35 36 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    g_sink.frames.clear();
    HWND window = OpenRequest(kRequest);
    // The command goes straight to the window as WM_COMMAND, so no mouse or focus is involved and
    // the handler has finished when the call returns.
    SendMessageW(window, WM_COMMAND, WPARAM(c.button), 0);
    ASSERT_EQ(g_sink.frames.size(), 1u);
    EXPECT_EQ(g_sink.frames[0].size(), 28u);
    // Masked writes the two sequence bytes as "ss ss", so the expected text does not depend on how
    // many frames were sent before.
    EXPECT_EQ(Masked(g_sink.frames[0]), c.frame);
    EXPECT_FALSE(Enabled(window, IDC_AUTH_GRANT));
    EXPECT_FALSE(Enabled(window, IDC_AUTH_DENY));
    // Answering rules out a second answer but leaves the window open, so the requester can still
    // be added afterwards.
    EXPECT_TRUE(Enabled(window, IDC_AUTH_CLOSE));
    EXPECT_TRUE(Enabled(window, IDC_AUTH_ADD));
    EXPECT_TRUE(IsWindow(window));
  }
}

TEST_F(AuthWindowTest, AddToContactAsksForTheNicknameAndSetsTheTarget) {
  HWND window = OpenRequest(kRequest);
  SendMessageW(window, WM_COMMAND, IDC_AUTH_ADD, 0);
  // The target tells the short-information reply whom it is for, so it must hold the requester's
  // Uin once the question has gone out.
  EXPECT_EQ(g_protocol.ShortInfoTarget.load(), 123456u);
  ASSERT_EQ(g_sink.frames.size(), 1u);
  // Own Uin 123456789 and the requester 123456 (40 E2 01 00), little-endian.
  EXPECT_EQ(Masked(g_sink.frames[0]),
            "2A 02 ss ss 00 1E 00 15 00 02 00 00 00 07 00 02 00 01 00 10 0E 00 15 CD 5B 07 D0 07"
            " 08 00 BA 04 40 E2 01 00");
  // Only the pressed button is disabled: adding the person is separate from answering the request,
  // which is still open.
  EXPECT_FALSE(Enabled(window, IDC_AUTH_ADD));
  EXPECT_TRUE(Enabled(window, IDC_AUTH_GRANT));
}

TEST_F(AuthWindowTest, ARequesterWhoCannotBeAddedOpensWithAddDisabled) {
  // Being in the contact list already is the first reason to refuse Add.
  AddContact("Listed", 123456);
  EXPECT_FALSE(Enabled(OpenRequest(kRequest), IDC_AUTH_ADD));
  // 0 and 1 mean the details window and the own nickname to the short-information reply.
  EXPECT_FALSE(
      Enabled(OpenRequest("2A 02 00 01 00 0E 00 13 00 19 00 00 00 00 00 00 01 31 00 00"), IDC_AUTH_ADD));
  // The same frame with the digit 30, the Uin "0", where the one above carries 31, the Uin "1".
  EXPECT_FALSE(
      Enabled(OpenRequest("2A 02 00 01 00 0E 00 13 00 19 00 00 00 00 00 00 01 30 00 00"), IDC_AUTH_ADD));
}

// Having no session and having a send refused must look alike to the user: one box owned by the
// request window, and a button that still works for another try.
TEST_F(AuthWindowTest, ButtonsThatCannotSendChangeNothingAndSaySo) {
  for (auto state : {RecordingSink::kNoSession, RecordingSink::kSendFails}) {
    SCOPED_TRACE(state);
    g_sink.state = state;
    // Set to a known value that differs from the requester's Uin, so the check after the loop
    // shows that a failed Add did not move the target.
    g_protocol.ShortInfoTarget = 1;
    HWND window = OpenRequest(kRequest);
    for (int button : {IDC_AUTH_GRANT, IDC_AUTH_DENY, IDC_AUTH_ADD}) {
      const auto boxes = CatchBoxes([&] { SendMessageW(window, WM_COMMAND, WPARAM(button), 0); });
      EXPECT_EQ(boxes, std::vector<Box>{kNotSent}) << button;
      // EXPECT_EQ does not stop the test, so the size is checked before boxes[0] is read.
      if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].owner, window);
      }
      EXPECT_TRUE(Enabled(window, button)) << button;
    }
    EXPECT_EQ(g_protocol.ShortInfoTarget.load(), 1u);
    EXPECT_TRUE(g_sink.frames.empty());
  }
}

// The button and WM_CLOSE must both destroy a window that has no modal loop. The first window is
// gone before the second request for the same Uin opens, so each way is tried on a fresh one.
TEST_F(AuthWindowTest, CloseDestroysTheModelessRequestWindow) {
  HWND byButton = OpenRequest(kRequest);
  SendMessageW(byButton, WM_COMMAND, IDC_AUTH_CLOSE, 0);
  EXPECT_FALSE(IsWindow(byButton));
  HWND byCommand = OpenRequest(kRequest);
  SendMessageW(byCommand, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(byCommand));
}

// A request that came as a message: the window runs modally and Close ends the run.
TEST_F(AuthWindowTest, SyntheticRequestRunsModallyUntilClosed) {
  // Laid out like SNAC(13,19), flags 0, the reason's length counting its terminator.
  const std::vector<uint8_t> frame =
      Hex("2A 02 00 00 00 17 00 13 00 18 00 00 00 01 00 18 06 36 35 34 33 32 31 00 04 68 65 79 00");
  // DialogBoxParamA returns only when the procedure calls EndDialog; destroying the window alone
  // is not how a modal run ends. Both ways of closing therefore get their own run.
  for (bool byButton : {true, false}) {
    g_sink.frames.clear();
    HWND seen = nullptr;
    const INT_PTR result =
        RunModal("Authorization Request",
                 [&] {
                   return DialogBoxParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_AUTH_REQUEST), nullptr,
                                          AuthRequestDialogProc, LPARAM(frame.data()));
                 },
                 {
                     [&](HWND dialog) {
                       // The handle is kept outside the steps so that the window can be shown to
                       // be gone after the run has returned.
                       seen = dialog;
                       EXPECT_EQ(ItemText(dialog, IDC_AUTH_UIN), "654321");
                       // The reason's length is 4 for "hey" and its zero byte; the terminator must
                       // not show up in the box.
                       EXPECT_EQ(ItemText(dialog, IDC_AUTH_REASON), "hey");
                       SendMessageW(dialog, WM_COMMAND, IDC_AUTH_GRANT, 0);
                       EXPECT_FALSE(Enabled(dialog, IDC_AUTH_GRANT));
                     },
                     [&](HWND dialog) {
                       if (byButton)
                         SendMessageW(dialog, WM_COMMAND, IDC_AUTH_CLOSE, 0);
                       else
                         SendMessageW(dialog, WM_CLOSE, 0, 0);
                     },
                 });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(seen));
    // One frame for the whole run: the Authorize command sent it and closing added none.
    ASSERT_EQ(g_sink.frames.size(), 1u);
    EXPECT_EQ(Masked(g_sink.frames[0]),
              "2A 02 ss ss 00 16 00 13 00 1A 00 00 00 01 00 1A 06 36 35 34 33 32 31 01 00 00 00 00");
  }
}

// In a reply one result byte stands between the Uin and the reason, so the reason's length is read
// at offset 24, one further than in a plain request. The second case has 00 02 there, followed by
// "no".
TEST_F(AuthWindowTest, ReplyShowsTheUinAndReasonAndOkayCloses) {
  const struct {
    const char* frame;
    const char* reason;
    UINT closeBy;
  } cases[] = {
      {"2A 02 00 01 00 14 00 13 00 1B 00 00 00 00 00 00 06 31 32 33 34 35 36 01 00 00", "", WM_COMMAND},
      {"2A 02 00 01 00 16 00 13 00 1B 00 00 00 00 00 00 06 31 32 33 34 35 36 00 00 02 6E 6F", "no", WM_CLOSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const std::vector<uint8_t> frame = Hex(c.frame);
    HWND window = OpenAuthReplyWindow(frame.data());
    opened_.push_back(window);
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(ItemText(window, IDC_AUTH_UIN), "123456");
    EXPECT_EQ(ItemText(window, IDC_AUTH_REASON), c.reason);
    // The Okay button of the reply window has the id IDC_AUTH_GRANT, yet here it only closes and
    // sends nothing.
    SendMessageW(window, c.closeBy, c.closeBy == WM_COMMAND ? IDC_AUTH_GRANT : 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(g_sink.frames.empty());
  }
}

TEST_F(AuthWindowTest, DetailsShowTheUinAskOnceAndForgetTheWindowOnClose) {
  HWND seen = nullptr;
  // The comma expression turns the call into the INT_PTR that RunModal expects; the 0 carries no
  // result of the dialog.
  RunModal("User Details for 1234567", [] { return INT_PTR((ShowDetailsDialog(nullptr, 1234567), 0)); },
           {
               [&](HWND dialog) {
                 seen = dialog;
                 EXPECT_EQ(ItemText(dialog, IDC_DETAILS_UIN), "1234567");
                 // A failing ASSERT inside a step leaves only that lambda, so the next step still
                 // closes the dialog and the modal run can end.
                 ASSERT_EQ(g_sink.frames.size(), 1u);
                 // Own Uin 123456789, the contact 1234567 (87 D6 12 00), little-endian.
                 EXPECT_EQ(Masked(g_sink.frames[0]),
                           "2A 02 ss ss 00 1E 00 15 00 02 00 00 00 07 00 02 00 01 00 10 0E 00 15 CD"
                           " 5B 07 D0 07 08 00 BA 04 87 D6 12 00");
                 // The reply's fields, as the session writes them.
                 FillDetails(L"Bob", L"", L"", L"bob@example.org");
                 EXPECT_EQ(ItemText(dialog, IDC_DETAILS_NICKNAME), "Bob");
                 EXPECT_EQ(ItemText(dialog, IDC_DETAILS_EMAIL), "bob@example.org");
                 EXPECT_EQ(ItemText(dialog, IDC_DETAILS_FIRST), "");
               },
               [](HWND dialog) { SendMessageW(dialog, WM_CLOSE, 0, 0); },
           });
  EXPECT_FALSE(IsWindow(seen));
  FillDetails(L"Late", L"", L"", L"");  // after the window closed: nowhere, and no fault
  // Neither filling the fields nor closing the window sends anything, so the question asked on
  // opening stays the only frame.
  EXPECT_EQ(g_sink.frames.size(), 1u);
}

TEST_F(AuthWindowTest, DetailsWithoutASessionStillShowTheUin) {
  g_sink.state = RecordingSink::kNoSession;
  RunModal("User Details for 42", [] { return INT_PTR((ShowDetailsDialog(nullptr, 42), 0)); },
           {
               [](HWND dialog) { EXPECT_EQ(ItemText(dialog, IDC_DETAILS_UIN), "42"); },
               [](HWND dialog) { SendMessageW(dialog, WM_CLOSE, 0, 0); },
           });
  EXPECT_TRUE(g_sink.frames.empty());
}

// A key as the modal loop hands it to the dialog manager, which turns Enter and Esc into the
// commands IDOK and IDCANCEL of the dialog.
void Press(HWND dialog, WPARAM key) {
  // The message is built by hand and never passes through the queue, so the test needs neither
  // keyboard focus nor a foreground window.
  MSG message = {dialog, WM_KEYDOWN, key, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(dialog, &message));
}

// Enter and Esc arrive as IDOK and IDCANCEL, which this dialog has to ignore. Both keys are
// pressed before either way of closing is tried.
TEST_F(AuthWindowTest, AboutEndsOnCloseAndTheCloseCommandOnly) {
  for (bool byButton : {true, false}) {
    RunModal("About Tovi", [] { return INT_PTR((ShowAboutBox(nullptr), 0)); },
             {
                 [](HWND dialog) { Press(dialog, VK_RETURN); },
                 [](HWND dialog) { Press(dialog, VK_ESCAPE); },
                 [byButton](HWND dialog) {
                   // EndDialog hides a dialog at once and destroys it later, so visibility tells
                   // that neither key ended it, where IsWindow might still be true.
                   EXPECT_TRUE(IsWindowVisible(dialog)) << "ended by a key";
                   if (byButton)
                     SendMessageW(dialog, WM_COMMAND, IDC_ABOUT_CLOSE, 0);
                   else
                     SendMessageW(dialog, WM_CLOSE, 0, 0);
                 },
             });
  }
}

}  // namespace
