// The Authorization Request and Reply windows. Each reads its frame once, while it opens,
// and keeps only the requester's Uin (in GWLP_USERDATA); the open request windows are listed
// by it.
#include "dialogs/authorization.h"

#include "dialogs/add_contact.h"
#include "dialogs/authorization_ids.h"
#include "dialogs/not_sent.h"
#include "net/session_link.h"
#include "platform/wide.h"
#include "protocol/auth_frames.h"
#include "protocol/field_text.h"
#include "protocol/senders.h"
#include "resources/resource_ids.h"
#include "ui/contact_list.h"
#include "ui/window_place.h"
#include "ui/window_state.h"
#include "util/growable.h"
#include "util/received_wide.h"

namespace {

// Marks request windows made by OpenAuthRequestWindow; the others run modally.
constexpr wchar_t kModelessProp[] = L"ToviModeless";

// The modeless request windows open now.
Growable<HWND, 4> g_requestWindows;

// The reason as received, `length` bytes that need not end in a NUL, shown whole in the
// reading every received text gets.
void ShowReason(HWND window, const char* bytes, size_t length) {
  if (length == 0) return;
  const ReceivedWideText reason(kCharsetAscii, reinterpret_cast<const uint8_t*>(bytes), length);
  SetDlgItemTextW(window, IDC_AUTH_REASON, AsWide(reason.Text()));
}

uint32_t RequesterUin(HWND window) { return uint32_t(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// The requester as the window shows it: "Bob (10004)" for a listed contact, else the Uin; a
// requester whose text is not a Uin is shown as received and cannot be answered.
bool ShowRequester(HWND window, const AuthNotice& notice, uint32_t* uin) {
  const bool isUin = ParseUin(notice.uinText, notice.uinLength, uin);
  wchar_t shown[kByteCountedTextCapacity];
  if (isUin) {
    NameContact(*uin, shown, kByteCountedTextCapacity);
  } else {
    // At most 255 bytes, a length byte's worth: a screen name, read as every received text is.
    DecodeReceivedWide(kCharsetAscii, reinterpret_cast<const uint8_t*>(notice.uinText), notice.uinLength,
                       AsUnits(shown), kByteCountedTextCapacity);
  }
  SetDlgItemTextW(window, IDC_AUTH_UIN, shown);
  if (!isUin) *uin = 0;
  SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(*uin));
  return isUin;
}

void OpenRequest(HWND window, const uint8_t* frame) {
  const AuthNotice notice = ReadAuthRequest(frame);
  uint32_t uin;
  const bool answerable = ShowRequester(window, notice, &uin);
  ShowReason(window, notice.reason, notice.reasonLength);
  PlaceNearMainWindow(window);
  FlashWindow(window, TRUE);
  if (!answerable) {
    EnableWindow(GetDlgItem(window, IDC_AUTH_GRANT), FALSE);
    EnableWindow(GetDlgItem(window, IDC_AUTH_DENY), FALSE);
  }
  // 0 and 1 are not people: as a pending addition they would read as "details window" and
  // "own nickname" and the reply would land there.
  if (uin <= 1 || FindRowByUin(uin) >= 0) EnableWindow(GetDlgItem(window, IDC_AUTH_ADD), FALSE);
}

HWND FindRequestWindow(uint32_t uin) {
  for (size_t i = 0; i < g_requestWindows.Count(); ++i)
    if (RequesterUin(g_requestWindows[i]) == uin) return g_requestWindows[i];
  return nullptr;
}

void Unlist(HWND window) {
  RemoveModelessWindow(window);
  for (size_t i = 0; i < g_requestWindows.Count(); ++i) {
    if (g_requestWindows[i] != window) continue;
    g_requestWindows[i] = g_requestWindows[g_requestWindows.Count() - 1];
    g_requestWindows.Truncate(g_requestWindows.Count() - 1);
    return;
  }
}

void Answer(HWND window, bool grant) {
  uint8_t frame[kAuthFrameCapacity];
  const size_t size = BuildAuthReplyFrame(frame, sizeof frame, RequesterUin(window), grant);
  FrameSink* sink = SessionFrameSink();
  if (!sink || !StampAndSend(*sink, frame, size)) {
    TellNotSent(window);
    return;
  }
  EnableWindow(GetDlgItem(window, IDC_AUTH_GRANT), FALSE);
  EnableWindow(GetDlgItem(window, IDC_AUTH_DENY), FALSE);
}

void AskToAdd(HWND window) {
  if (AskToAddContact(window, RequesterUin(window))) EnableWindow(GetDlgItem(window, IDC_AUTH_ADD), FALSE);
}

void CloseRequest(HWND window) {
  if (GetPropW(window, kModelessProp)) {
    RemovePropW(window, kModelessProp);
    DestroyWindow(window);
  } else {
    EndDialog(window, 0);
  }
}

void OpenReply(HWND window, const uint8_t* frame) {
  const AuthNotice notice = ReadAuthReply(frame);
  uint32_t uin;
  ShowRequester(window, notice, &uin);
  SetDlgItemTextW(window, IDC_AUTH_RESULT,
                  notice.granted ? L"Authorization granted." : L"Authorization denied.");
  ShowReason(window, notice.reason, notice.reasonLength);
  PlaceNearMainWindow(window);
  FlashWindow(window, TRUE);
  AddModelessWindow(window);
}

// A window the session opens appears without taking the keyboard from the one the user is in.
HWND ShowOpened(HWND window) {
  if (window) ShowWindow(window, GetForegroundWindow() ? SW_SHOWNOACTIVATE : SW_SHOW);
  return window;
}

}  // namespace

HWND OpenAuthRequestWindow(const uint8_t* frame) {
  uint32_t uin;
  const AuthNotice notice = ReadAuthRequest(frame);
  if (ParseUin(notice.uinText, notice.uinLength, &uin)) {
    if (HWND open = FindRequestWindow(uin)) {
      FlashWindow(open, TRUE);
      return open;
    }
  }
  HWND window = CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_AUTH_REQUEST), nullptr,
                                   AuthRequestDialogProc, LPARAM(frame));
  if (!window) return nullptr;
  SetPropW(window, kModelessProp, HANDLE(1));
  g_requestWindows.Add(window);
  AddModelessWindow(window);
  return ShowOpened(window);
}

HWND OpenAuthReplyWindow(const uint8_t* frame) {
  return ShowOpened(CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_AUTH_REPLY), nullptr,
                                       AuthReplyDialogProc, LPARAM(frame)));
}

void ShowAuthRequestNotice(HWND owner, const void* frame, size_t) {
  DialogBoxParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_AUTH_REQUEST), owner, AuthRequestDialogProc,
                  reinterpret_cast<LPARAM>(frame));
}

INT_PTR CALLBACK AuthRequestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OpenRequest(window, reinterpret_cast<const uint8_t*>(lParam)); break;
    case WM_CLOSE: CloseRequest(window); break;
    case WM_DESTROY: Unlist(window); break;
    case WM_COMMAND:
      if (wParam == IDC_AUTH_GRANT)
        Answer(window, true);
      else if (wParam == IDC_AUTH_DENY)
        Answer(window, false);
      else if (wParam == IDC_AUTH_ADD)
        AskToAdd(window);
      else if (wParam == IDC_AUTH_CLOSE)
        CloseRequest(window);
      break;
  }
  return 0;
}

INT_PTR CALLBACK AuthReplyDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OpenReply(window, reinterpret_cast<const uint8_t*>(lParam)); break;
    case WM_CLOSE: DestroyWindow(window); break;
    case WM_DESTROY: RemoveModelessWindow(window); break;
    case WM_COMMAND:
      if (wParam == IDC_AUTH_GRANT) DestroyWindow(window);
      break;
  }
  return 0;
}
