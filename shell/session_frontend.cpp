// The Win32 side of the protocol code's hand-offs: list work on the user-interface thread,
// notices sent to the main window, texts into the details and search windows, and the boxes
// and the one modal dialog the session thread shows itself.
#include "shell/session_frontend.h"

#include <commctrl.h>

#include <cstring>
#include <new>

#include "dialogs/authorization.h"
#include "handlers/dispatch.h"
#include "resources/resource_ids.h"
#include "shell/contact_commands.h"
#include "shell/contact_list.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/tray_icon.h"
#include "shell/ui_state.h"
#include "transport/session.h"
#include "util/text.h"

namespace {

// One list change a frame asked for.
struct ListChange {
  enum Kind : uint8_t { kAdd, kPicture, kSort } kind;
  uint8_t itemIds[4];
  int image;
  uint32_t uin;
  size_t text;  // where the row's text starts in the held texts
};

// Past this many held changes they are carried out at once, so no one unit keeps the
// user-interface thread from its window for long.
constexpr size_t kMostHeld = 2048;

// The list changes held for the end of the received block.
struct HeldChanges {
  ListChange* changes;
  size_t count, capacity;
  char* texts;
  size_t used, room;  // bytes of texts held, and room for them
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

// This thread's held changes; null when it is not dispatching a block (changes then go out at
// once).
HeldChanges* Held() {
  const DWORD slot = HeldSlot();
  return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<HeldChanges*>(TlsGetValue(slot));
}

void Empty(HeldChanges& held) {
  delete[] held.changes;
  delete[] held.texts;
  held = HeldChanges();
}

// Carries the held changes out; on the user-interface thread.
void Apply(const HeldChanges& held) {
  BeginContactChanges();
  for (size_t i = 0; i < held.count; ++i) {
    const ListChange& c = held.changes[i];
    switch (c.kind) {
      case ListChange::kAdd:
        ::AddContactRow(held.texts + c.text, c.uin, c.itemIds);
        break;
      case ListChange::kPicture:
        ::SetContactImageByUin(c.uin, c.image);
        break;
      case ListChange::kSort:
        ::SortContactList();
        break;
    }
  }
  EndContactChanges();
}

void Flush() {
  HeldChanges* held = Held();
  if (!held) return;
  if (held->count > 0) RunOnUiThread([held] { Apply(*held); });
  Empty(*held);
}

template <class T>
bool Grow(T*& items, size_t used, size_t& room, size_t need) {
  if (need <= room) return true;
  size_t bigger = room ? room * 2 : 64;
  while (bigger < need) bigger *= 2;
  T* grown = new (std::nothrow) T[bigger];
  if (!grown) return false;
  if (used) std::memcpy(grown, items, used * sizeof(T));
  delete[] items;
  items = grown;
  room = bigger;
  return true;
}

// Holds the change for the end of the block. false when it is to be carried out now: no block
// is being dispatched, or there is no room to hold it (what was held has gone out then).
bool Hold(ListChange change, const char* text = nullptr) {
  HeldChanges* heldHere = Held();
  if (!heldHere) return false;
  HeldChanges& held = *heldHere;
  if (held.count >= kMostHeld) Flush();
  const size_t length = text ? std::strlen(text) + 1 : 0;
  if (!Grow(held.changes, held.count, held.capacity, held.count + 1) ||
      !Grow(held.texts, held.used, held.room, held.used + length)) {
    Flush();
    return false;
  }
  change.text = held.used;
  if (length) std::memcpy(held.texts + held.used, text, length);
  held.used += length;
  held.changes[held.count++] = change;
  return true;
}

}  // namespace

void SessionFrontend::AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) {
  ListChange change = {ListChange::kAdd, {itemIds[0], itemIds[1], itemIds[2], itemIds[3]}, 0, uin, 0};
  if (!Hold(change, text)) RunOnUiThread([&] { ::AddContactRow(text, uin, itemIds); });
}

void SessionFrontend::SetContactImageByUin(uint32_t uin, int image) {
  // Found and changed in one unit, so no removal lands between them.
  if (!Hold({ListChange::kPicture, {}, image, uin, 0}))
    RunOnUiThread([&] { ::SetContactImageByUin(uin, image); });
}

bool SessionFrontend::HasRowWithItemIds(const uint8_t itemIds[4]) {
  bool found = false;
  HeldChanges* held = Held();
  RunOnUiThread([&] {
    if (held && held->count > 0) Apply(*held);
    found = FindRowByItemIds(itemIds) >= 0;
  });
  if (held) Empty(*held);
  return found;
}

void SessionFrontend::SortContactList() {
  if (!Hold({ListChange::kSort, {}, 0, 0, 0})) RunOnUiThread([] { ::SortContactList(); });
}

void SessionFrontend::IncomingText(uint32_t uin, const char* text) {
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
  DialogBoxParamA(g_instance, MAKEINTRESOURCEA(107), mainWindow_, AuthRequestDialogProc,
                  reinterpret_cast<LPARAM>(frame));
}

void SessionFrontend::SignOnComplete() {
  Flush();
  // WM_SIZE (0, 0) re-lays the window out and writes the status word of StatusMode.
  PostMessageA(mainWindow_, WM_SIZE, 0, 0);
  SetTrayIcon(IDI_TOVI_ONLINE);
  EnableMenuItem(GetMenu(mainWindow_), IDM_ADD_USER, MF_BYCOMMAND | MF_ENABLED);
}

void SessionFrontend::SetDetailsField(int controlId, const char* text) {
  Flush();
  // With no details window open the handle is 0 and nothing happens.
  SendDlgItemMessageA(g_currentDetailsWindow, controlId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void SessionFrontend::AddSearchResult(uint32_t uin, const char* nickname, const char* first, const char* last,
                                      const char* email) {
  Flush();
  char uinText[11];
  FormatDecimal(uin, uinText);
  // One unit on the user-interface thread: the window that owns the list cannot close
  // between the row and its columns.
  RunOnUiThread([&] {
    HWND list = g_searchResultList;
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
  MessageBoxA(g_searchResultList, "No User(s) Were Found.", "Tovi - Error", MB_OK);
}

void SessionFrontend::ShowNotice(const char* text) {
  Flush();
  MessageBoxA(mainWindow_, text, "Tovi", MB_OK);
}

void DispatchSessionFrame(HWND mainWindow, const uint8_t* frame, size_t size) {
  // The list changes are held until EndSessionBlock; without room for that they go out at once.
  const DWORD slot = HeldSlot();
  if (slot != TLS_OUT_OF_INDEXES && !TlsGetValue(slot)) TlsSetValue(slot, new (std::nothrow) HeldChanges());
  SessionFrontend frontend(mainWindow);
  ProtocolContext context{SessionSink(), frontend, g_settings, g_protocol};
  DispatchSnac(context, frame, size);
}

void EndSessionBlock(HWND, bool stopped) {
  HeldChanges* held = Held();
  if (!held) return;
  if (!stopped) Flush();
  Empty(*held);
  delete held;
  TlsSetValue(HeldSlot(), nullptr);
}
