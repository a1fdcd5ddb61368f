// The status table and SetStatus.
#include "app/status_table.h"

#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "ui/tray_icon.h"
#include "ui/window_state.h"

namespace {

// In the menus' order. Free for chat, occupied and do not disturb show the pictures closest to
// them until they have their own.
constexpr StatusRow kStatuses[] = {
    {Status::kOnline, IDM_ONLINE, kStatusWordOnline, IDI_TOVI_ONLINE, L"ONLINE", L"&Online",
     L"Tovi - Online"},
    {Status::kFreeForChat, IDM_FREE_FOR_CHAT, kStatusWordFreeForChat, IDI_TOVI_ONLINE, L"FREE FOR CHAT",
     L"&Free For Chat", L"Tovi - Free for chat"},
    {Status::kAway, IDM_AWAY, kStatusWordAway, IDI_TOVI_AWAY, L"AWAY", L"&Away", L"Tovi - Away"},
    {Status::kNotAvailable, IDM_NA, kStatusWordNotAvailable, IDI_TOVI_NA, L"NA", L"&NA", L"Tovi - NA"},
    {Status::kOccupied, IDM_OCCUPIED, kStatusWordOccupied, IDI_TOVI_AWAY, L"OCCUPIED", L"Occu&pied",
     L"Tovi - Occupied"},
    {Status::kDoNotDisturb, IDM_DND, kStatusWordDoNotDisturb, IDI_TOVI_AWAY, L"DND", L"&DND", L"Tovi - DND"},
    {Status::kInvisible, IDM_INVISIBLE, kStatusWordInvisible, IDI_TOVI_INVISIBLE, L"INVISIBLE", L"&Invisible",
     L"Tovi - Invisible"},
    {Status::kOffline, IDM_OFFLINE, 0, IDI_TOVI_OFFLINE, L"OFFLINE", L"Of&fline", L"Tovi"},
};
constexpr int kStatusCount = int(sizeof kStatuses / sizeof kStatuses[0]);

// What the window shows as the user's status, changed only by SetStatus; it starts Offline, before
// any session exists.
Status g_status = Status::kOffline;
// Only the first g_statusMenuCount entries are in use; the handles are borrowed, and nothing here
// destroys them.
HMENU g_statusMenus[4];
int g_statusMenuCount;

// The status menus hold the table's rows in its order: the current one's item is checked, by
// its place.
void CheckStatusItem(HMENU menu) {
  // A row's index is its item's position: Away, row 2, checks item 2 and clears the others among 0
  // to 7.
  for (int i = 0; i < kStatusCount; ++i)
    if (kStatuses[i].status == g_status)
      CheckMenuRadioItem(menu, 0, UINT(kStatusCount - 1), UINT(i), MF_BYPOSITION);
}

}  // namespace

const StatusRow& RowOf(Status status) {
  for (const StatusRow& row : kStatuses)
    if (row.status == status) return row;
  // A status without a row gets the last one, so Offline must stay last in the table.
  return kStatuses[kStatusCount - 1];
}

const StatusRow* RowOfMenuId(int id) {
  for (const StatusRow& row : kStatuses)
    if (row.menuId == id) return &row;
  return nullptr;
}

// Offline's row is passed over, so its placeholder word 0 can never turn a sign-on into Offline; a
// word no row has counts as Online.
const StatusRow& RowOfWord(uint16_t word) {
  for (const StatusRow& row : kStatuses)
    if (row.status != Status::kOffline && row.word == word) return row;
  return RowOf(Status::kOnline);
}

Status CurrentStatus() { return g_status; }

// Changes only what is shown here; telling the server is left to the caller. The status is stored
// first because CheckStatusItem reads it.
void SetStatus(Status status) {
  g_status = status;
  const StatusRow& row = RowOf(status);
  if (g_windows.statusLine) SetWindowTextW(g_windows.statusLine, row.strip);
  SetTrayIcon(row.trayIcon);
  SetTrayTip(row.tip);
  for (int i = 0; i < g_statusMenuCount; ++i) CheckStatusItem(g_statusMenus[i]);
}

// Puts the status tip back after a reconnection's countdown has replaced it.
void RestoreStatusTip() { SetTrayTip(RowOf(g_status).tip); }

// The menu must come empty, since the check mark goes by position from 0.
void FillStatusMenu(HMENU menu) {
  for (const StatusRow& row : kStatuses) AppendMenuW(menu, MF_STRING, row.menuId, row.label);
  // Remembered menus follow later SetStatus calls.
  if (g_statusMenuCount < int(sizeof g_statusMenus / sizeof g_statusMenus[0]))
    g_statusMenus[g_statusMenuCount++] = menu;
  CheckStatusItem(menu);
}

void ForgetStatusMenus() { g_statusMenuCount = 0; }
