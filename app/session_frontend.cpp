// The Win32 side of the protocol code's hand-offs: list work on the user-interface thread,
// notices sent to the main window, texts into the details and search windows, and the boxes
// and the one modal dialog, which the user-interface thread shows.
#include "app/session_frontend.h"

#include <commctrl.h>

#include <cstring>
#include <new>

#include "app/contact_commands.h"
#include "app/main_window.h"
#include "app/status_commands.h"
#include "dialogs/authorization.h"
#include "dialogs/authorization_ids.h"
#include "net/session.h"
#include "platform/scoped.h"
#include "protocol/dispatch.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/tray_icon.h"
#include "ui/ui_thread.h"
#include "ui/window_state.h"
#include "util/growable.h"
#include "util/text.h"

namespace {

// One hand-off a frame asked for that waits for the end of the block: a list change, or a
// received text.
struct HeldCall {
  enum Kind : uint8_t { kAdd, kPicture, kSort, kText, kShown } kind;
  uint8_t itemIds[4];
  int image;
  uint32_t uin;
  size_t text;  // where its text (the row's, or the received one) starts in the held texts
};

// Past this many held calls, or this many bytes of held texts, they are carried out at once,
// so no one unit keeps the user-interface thread from its window for long. (A received text
// can be as long as a frame.)
constexpr size_t kMostHeld = 2048;
constexpr size_t kMostHeldTextBytes = size_t(1) << 20;

// The calls held for the end of the received block.
struct HeldCalls {
  Growable<HeldCall> calls;
  Growable<char> texts;  // the texts of the calls, one after another
  size_t listChanges = 0, receivedTexts = 0;
};

// Each session thread holds its own (a thread that was stopped may still be finishing a frame
// while the next session's runs), in a thread-local slot taken on first use.
DWORD HeldSlot() {
  static volatile LONG slot = LONG(TLS_OUT_OF_INDEXES);
  const LONG taken = slot;
  if (taken != LONG(TLS_OUT_OF_INDEXES)) return DWORD(taken);
  const DWORD fresh = TlsAlloc();
  const LONG first = InterlockedCompareExchange(&slot, LONG(fresh), LONG(TLS_OUT_OF_INDEXES));
  if (first == LONG(TLS_OUT_OF_INDEXES)) return fresh;
  if (fresh != TLS_OUT_OF_INDEXES) TlsFree(fresh);
  return DWORD(first);
}

// This thread's held calls; null when it is not dispatching a block (calls then go out at
// once).
HeldCalls* Held() {
  const DWORD slot = HeldSlot();
  return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<HeldCalls*>(TlsGetValue(slot));
}

void Empty(HeldCalls& held) {
  held.calls.Free();
  held.texts.Free();
  held.listChanges = held.receivedTexts = 0;
}

// Carries the held list changes out; on the user-interface thread.
void Apply(const HeldCalls& held) {
  if (held.listChanges == 0) return;
  BeginContactChanges();
  for (size_t i = 0; i < held.calls.Count(); ++i) {
    const HeldCall& c = held.calls[i];
    switch (c.kind) {
      case HeldCall::kAdd: ::AddContactRow(held.texts.Items() + c.text, c.uin, c.itemIds); break;
      case HeldCall::kPicture: ::SetContactImageByUin(c.uin, c.image); break;
      case HeldCall::kSort: ::SortContactList(); break;
      case HeldCall::kText:
      case HeldCall::kShown: break;
    }
  }
  EndContactChanges();
}

void ShowOnUiThread(uint32_t uin, char* const* texts, size_t count) {
  RunOnUiThread([&] { ShowReceivedTexts(uin, texts, count); });
}

// The held received texts: each conversation's as one update, in the order they came, the
// conversations in the order of their first text. Each update is a unit of its own, so the
// window answers in between and one sender's backlog does not hold up another's text.
void ShowHeldTexts(HeldCalls& held) {
  if (held.receivedTexts == 0) return;
  char** batch = new (std::nothrow) char*[held.receivedTexts];
  for (size_t i = 0; i < held.calls.Count(); ++i) {
    HeldCall& first = held.calls[i];
    if (first.kind != HeldCall::kText) continue;
    if (!batch) {  // no room to gather them: one at a time, still all of them, in order
      char* text = held.texts.Items() + first.text;
      ShowOnUiThread(first.uin, &text, 1);
      continue;
    }
    size_t n = 0;
    for (size_t j = i; j < held.calls.Count(); ++j) {
      HeldCall& c = held.calls[j];
      if (c.kind != HeldCall::kText || c.uin != first.uin) continue;
      batch[n++] = held.texts.Items() + c.text;
      c.kind = HeldCall::kShown;
    }
    ShowOnUiThread(first.uin, batch, n);
  }
  delete[] batch;
  held.receivedTexts = 0;
}

// Carries out what is held: the list changes as one unit (unless the list is stale: the
// session was ended and the list is being emptied), then the texts, which are never dropped.
void Flush(bool listStale = false) {
  HeldCalls* held = Held();
  if (!held) return;
  if (held->listChanges > 0 && !listStale) RunOnUiThread([held] { Apply(*held); });
  ShowHeldTexts(*held);
  Empty(*held);
}

// Holds the call for the end of the block. false when it is to be carried out now: no block
// is being dispatched, or there is no room to hold it (what was held has gone out then).
bool Hold(HeldCall call, const char* text = nullptr) {
  HeldCalls* heldHere = Held();
  if (!heldHere) return false;
  HeldCalls& held = *heldHere;
  const size_t length = text ? std::strlen(text) + 1 : 0;
  if (held.calls.Count() >= kMostHeld ||
      (held.texts.Count() > 0 && held.texts.Count() + length > kMostHeldTextBytes))
    Flush();
  if (!held.calls.Reserve(held.calls.Count() + 1) || !held.texts.Reserve(held.texts.Count() + length)) {
    Flush();
    return false;
  }
  call.text = held.texts.Count();
  held.texts.Append(text, length);  // the room is there: neither can fail
  held.calls.Add(call);
  ++(call.kind == HeldCall::kText ? held.receivedTexts : held.listChanges);
  return true;
}

// The boxes and the dialog a frame asks for wait here for the user-interface thread, which
// shows them (UM_SESSIONBOX), so the session goes on reading while they are open. The message
// carries nothing: one from elsewhere can at most show a waiting box early.
enum BoxKind { kBoxNoUsersFound, kBoxNotice, kBoxAuthRequest };

struct PendingBox {
  PendingBox* next;
  BoxKind kind;
  HWND owner;
  // The box's text or frame follows the record.
};

struct BoxQueue {
  CRITICAL_SECTION lock;
  PendingBox* first;
  PendingBox* last;
  BoxQueue() : first(nullptr), last(nullptr) { InitializeCriticalSection(&lock); }
} g_boxes;

void QueueBox(HWND mainWindow, BoxKind kind, HWND owner, const void* data, size_t size) {
  auto* box = static_cast<PendingBox*>(HeapAlloc(GetProcessHeap(), 0, sizeof(PendingBox) + size));
  if (!box) return;
  *box = {nullptr, kind, owner};
  if (size) std::memcpy(box + 1, data, size);
  {
    ScopedLock locked(g_boxes.lock);
    (g_boxes.last ? g_boxes.last->next : g_boxes.first) = box;
    g_boxes.last = box;
  }
  PostMessageA(mainWindow, UM_SESSIONBOX, 0, 0);
}

PendingBox* TakeBox() {
  ScopedLock locked(g_boxes.lock);
  PendingBox* box = g_boxes.first;
  if (box) {
    g_boxes.first = box->next;
    if (!g_boxes.first) g_boxes.last = nullptr;
  }
  return box;
}

}  // namespace

void SessionFrontend::AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) {
  HeldCall call = {HeldCall::kAdd, {itemIds[0], itemIds[1], itemIds[2], itemIds[3]}, 0, uin, 0};
  if (!Hold(call, text)) RunOnUiThread([&] { ::AddContactRow(text, uin, itemIds); });
}

void SessionFrontend::SetContactImageByUin(uint32_t uin, int image) {
  // Found and changed in one unit, so no removal lands between them.
  if (!Hold({HeldCall::kPicture, {}, image, uin, 0}))
    RunOnUiThread([&] { ::SetContactImageByUin(uin, image); });
}

namespace {

// Answers a question about the rows on the user-interface thread, after the calls held so
// far: the answer is about the list as the frames before it left it.
template <class Question>
bool AskAboutRows(Question&& question) {
  bool answer = false;
  HeldCalls* held = Held();
  RunOnUiThread([&] {
    if (held) Apply(*held);
    answer = question();
  });
  if (held) {
    ShowHeldTexts(*held);
    Empty(*held);
  }
  return answer;
}

}  // namespace

bool SessionFrontend::HasRowWithItemIds(const uint8_t itemIds[4]) {
  return AskAboutRows([&] { return FindRowByItemIds(itemIds) >= 0; });
}

bool SessionFrontend::HasRowWithUin(uint32_t uin) {
  return AskAboutRows([&] { return FindRowByUin(uin) >= 0; });
}

void SessionFrontend::SortContactList() {
  if (!Hold({HeldCall::kSort, {}, 0, 0, 0})) RunOnUiThread([] { ::SortContactList(); });
}

void SessionFrontend::IncomingText(uint32_t uin, const char* text) {
  // Texts for one conversation in one block are shown as one update at its end.
  if (Hold({HeldCall::kText, {}, 0, uin, 0}, text)) return;
  Flush();
  SendMessageA(mainWindow_, UM_INCOMINGTEXT, WPARAM(uin), reinterpret_cast<LPARAM>(text));
}

void SessionFrontend::AuthRequest(const uint8_t* frame) {
  Flush();
  SendMessageA(mainWindow_, UM_AUTHREQUEST, 0, reinterpret_cast<LPARAM>(frame));
}

void SessionFrontend::AuthReply(const uint8_t* frame) {
  Flush();
  SendMessageA(mainWindow_, UM_AUTHREPLY, 0, reinterpret_cast<LPARAM>(frame));
}

void SessionFrontend::ShowAuthRequestDialog(const uint8_t* frame) {
  Flush();
  QueueBox(mainWindow_, kBoxAuthRequest, mainWindow_, frame, kFlapHeaderSize + GetBe16(frame + 4));
}

void SessionFrontend::SignOnComplete(ProtocolState& state) {
  Flush();
  HWND window = mainWindow_;
  RunOnUiThread([&] {
    state.StatusMode = SignedOnStatus(state.ChosenStatus);
    RefreshStatusLine(window);
    SetTrayIcon(TrayIconOf(state.StatusMode));
    EnableMenuItem(GetMenu(window), IDM_ADD_USER, MF_BYCOMMAND | MF_ENABLED);
  });
  SessionSignedOn();
}

void SessionFrontend::SetDetails(const char* nickname, const char* first, const char* last,
                                 const char* email) {
  Flush();
  // With no details window open the handle is 0 and nothing happens.
  const struct {
    int control;
    const char* text;
  } fields[] = {{IDC_DETAILS_NICKNAME, nickname},
                {IDC_DETAILS_FIRST, first},
                {IDC_DETAILS_LAST, last},
                {IDC_DETAILS_EMAIL, email}};
  for (const auto& f : fields)
    SendDlgItemMessageA(g_windows.currentDetailsWindow, f.control, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(f.text));
}

void SessionFrontend::AddSearchResult(uint32_t uin, const char* nickname, const char* first, const char* last,
                                      const char* email) {
  Flush();
  char uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  // One unit on the user-interface thread: the window that owns the list cannot close
  // between the row and its columns.
  RunOnUiThread([&] {
    HWND list = g_windows.searchResultList;
    if (!list) return;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = uinText;
    item.lParam = LPARAM(uin);
    const int row = int(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) return;
    const char* columns[] = {nickname, first, last, email};
    for (int i = 0; i < 4; ++i) {
      LVITEMA sub = {};
      sub.iSubItem = i + 1;
      sub.pszText = const_cast<char*>(columns[i]);
      SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
    }
  });
}

void SessionFrontend::ShowNoUsersFound() {
  Flush();
  QueueBox(mainWindow_, kBoxNoUsersFound, g_windows.searchResultList, nullptr, 0);
}

void SessionFrontend::ShowNotice(const char* text) {
  Flush();
  QueueBox(mainWindow_, kBoxNotice, mainWindow_, text, std::strlen(text) + 1);
}

void ShowSessionBox() {
  PendingBox* box = TakeBox();
  if (!box) return;
  const void* data = box + 1;
  // The owner may have closed since the frame came (the Find/Add window): then the box has none.
  HWND owner = IsWindow(box->owner) ? box->owner : nullptr;
  switch (box->kind) {
    case kBoxNoUsersFound: ShowErrorBox(owner, "No User(s) Were Found.", 0); break;
    case kBoxNotice: MessageBoxA(owner, static_cast<const char*>(data), "Tovi", MB_OK); break;
    case kBoxAuthRequest:
      DialogBoxParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_AUTH_REQUEST), owner, AuthRequestDialogProc,
                      reinterpret_cast<LPARAM>(data));
      break;
  }
  HeapFree(GetProcessHeap(), 0, box);
}

void DispatchSessionFrame(HWND mainWindow, const uint8_t* frame, size_t size) {
  // The list changes and texts are held until EndSessionBlock; without room for that they go
  // out at once.
  const DWORD slot = HeldSlot();
  if (slot != TLS_OUT_OF_INDEXES && !TlsGetValue(slot)) TlsSetValue(slot, new (std::nothrow) HeldCalls());
  SessionFrontend frontend(mainWindow);
  ProtocolContext context{SessionSink(), frontend, g_settings, g_protocol};
  DispatchSnac(context, frame, size);
}

void EndSessionBlock(HWND, bool stopped) {
  HeldCalls* held = Held();
  if (!held) return;
  Flush(stopped);
  delete held;
  TlsSetValue(HeldSlot(), nullptr);
}
