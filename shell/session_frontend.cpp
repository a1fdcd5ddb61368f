// The Win32 side of the protocol code's hand-offs: list work on the user-interface thread,
// notices sent to the main window, texts into the details and search windows, and the boxes
// and the one modal dialog the session thread shows itself.
#include "shell/session_frontend.h"

#include <commctrl.h>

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

bool SessionFrontend::AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) {
  bool added = false;
  RunOnUiThread([&] { added = ::AddContactRow(text, uin, itemIds); });
  return added;
}

bool SessionFrontend::SetContactImageByUin(uint32_t uin, int image) {
  // Find and change in one unit, so no removal lands between them.
  bool changed = false;
  RunOnUiThread([&] { changed = SetContactImage(FindRowByUin(uin), image); });
  return changed;
}

bool SessionFrontend::HasRowWithItemIds(const uint8_t itemIds[4]) {
  bool found = false;
  RunOnUiThread([&] { found = FindRowByItemIds(itemIds) >= 0; });
  return found;
}

void SessionFrontend::SortContactList() {
  RunOnUiThread([] { ::SortContactList(); });
}

void SessionFrontend::IncomingText(uint32_t uin, const char* text) {
  SendMessageA(mainWindow_, UM_INCOMINGTEXT, WPARAM(uin), reinterpret_cast<LPARAM>(text));
}

void SessionFrontend::AuthRequest(const uint8_t* frame) {
  SendMessageA(mainWindow_, UM_AUTHREQUEST, 0, reinterpret_cast<LPARAM>(frame));
}

void SessionFrontend::AuthReply(const uint8_t* frame) {
  SendMessageA(mainWindow_, UM_AUTHREPLY, 0, reinterpret_cast<LPARAM>(frame));
}

void SessionFrontend::ShowAuthRequestDialog(const uint8_t* frame) {
  DialogBoxParamA(g_instance, MAKEINTRESOURCEA(107), mainWindow_, AuthRequestDialogProc,
                  reinterpret_cast<LPARAM>(frame));
}

void SessionFrontend::SignOnComplete() {
  // WM_SIZE (0, 0) re-lays the window out and writes the status word of StatusMode.
  PostMessageA(mainWindow_, WM_SIZE, 0, 0);
  SetTrayIcon(IDI_TOVI_ONLINE);
  EnableMenuItem(GetMenu(mainWindow_), IDM_ADD_USER, MF_BYCOMMAND | MF_ENABLED);
}

void SessionFrontend::SetDetailsField(int controlId, const char* text) {
  // With no details window open the handle is 0 and nothing happens.
  SendDlgItemMessageA(g_currentDetailsWindow, controlId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void SessionFrontend::AddSearchResult(uint32_t uin, const char* nickname, const char* first, const char* last,
                                      const char* email) {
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
  MessageBoxA(g_searchResultList, "No User(s) Were Found.", "Tovi - Error", MB_OK);
}

void SessionFrontend::ShowNotice(const char* text) { MessageBoxA(mainWindow_, text, "Tovi", MB_OK); }

void DispatchSessionFrame(HWND mainWindow, const uint8_t* frame, size_t size) {
  SessionFrontend frontend(mainWindow);
  ProtocolContext context{SessionSink(), frontend, g_settings, g_protocol};
  DispatchSnac(context, frame, size);
}
