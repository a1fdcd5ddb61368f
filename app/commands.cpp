// The command table: every menu command of the main window and its popups, once each. The
// status commands are the status table's rows.
#include "app/commands.h"

#include "app/contact_commands.h"
#include "app/main_window.h"
#include "app/status_commands.h"
#include "resources/resource_ids.h"

namespace {

void Exit(HWND) { ShutDownMainWindow(); }

struct Command {
  int id;
  void (*run)(HWND mainWindow);
};

constexpr Command kCommands[] = {
    {IDM_HIDE_SHOW, ToggleMainWindow},
    {IDM_EXIT, Exit},
    {IDM_OPTIONS, ShowOptions},
    {IDM_ADD_USER, OpenFindAdd},
    {IDM_ABOUT, ShowAbout},
    {IDM_WEBSITE, OpenHomePage},
    {IDM_SEND_MESSAGE, SendMessageToFocused},
    {IDM_USER_DETAILS, ViewFocusedDetails},
    {IDM_DELETE_USER, DeleteFocused},
};

}  // namespace

void RunCommand(HWND mainWindow, int id, LPARAM lParam) {
  // A command comes from a menu or an accelerator with lParam 0; anything a control sends
  // carries its handle and is not a command.
  if (lParam != 0) return;
  if (const StatusRow* row = RowOfMenuId(id)) return ChooseStatus(mainWindow, *row);
  for (const Command& command : kCommands)
    if (command.id == id) return command.run(mainWindow);
}
