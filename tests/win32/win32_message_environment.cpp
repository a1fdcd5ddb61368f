// Start-up for the conversation tests: the platform as the program prepares it, and the real
// main window, whose menus the conversation windows borrow and whose list holds the contacts.
#include "tests/win32/win32_message_support.h"

namespace {

class ProgramWindows : public testing::Environment {
 public:
  void SetUp() override {
    g_windows.instance = GetModuleHandleA(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_TRUE(LoadLibraryA("RichEd20.dll"));
    RegisterToviWinClass();
    g_windows.mainWindow = CreateMainWindow(700, 20, 125, 300);
    ASSERT_TRUE(g_windows.mainWindow);
    ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
    message_test::Pump();
    ASSERT_TRUE(g_windows.contactList);
    ASSERT_TRUE(g_windows.messageEditMenu);
    ASSERT_TRUE(g_windows.historyCopyMenu);
    message_test::g_programSinkSource = g_sessionFrameSinkSource;
  }
  void TearDown() override { ShutDownMainWindow(); }
};

testing::Environment* const g_programWindows = testing::AddGlobalTestEnvironment(new ProgramWindows);

}  // namespace
