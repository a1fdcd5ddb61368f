// Process entry: prepares the platform, loads the settings, creates the main window and runs
// the user-interface thread's message loop until the program quits. Linked into Tovi.exe only.
#include <windows.h>
#include <commctrl.h>
#include <winsock2.h>

#include "app/main_window.h"
#include "app/status_commands.h"
#include "platform/scoped.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"

namespace {

constexpr int kDefaultWidth = 125;
constexpr int kDefaultHeight = 300;

// The rich edit library from the system folder by its full path: by a bare name the loader
// would look in the program's own folder first, and a RichEd20.dll left beside a downloaded
// Tovi.exe would run inside it.
HMODULE LoadRichEdit() {
  constexpr wchar_t kName[] = L"\\RichEd20.dll";
  constexpr UINT kNameUnits = sizeof kName / sizeof kName[0];  // its terminator included
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + kNameUnits > MAX_PATH) return nullptr;
  for (UINT i = 0; i < kNameUnits; ++i) path[length + i] = kName[i];
  return LoadLibraryW(path);
}

// The active window gets its dialog keys when it is one of the program's modeless dialogs:
// asked anew for every message, so a window that a received text opens or flashes never takes
// the keys of the one the user is typing in. The wide calls throughout: a character typed
// reaches the windows as its UTF-16 units, whatever the ANSI code page holds.
void RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    HWND active = GetActiveWindow();
    if (active && IsModelessWindow(active) && IsDialogMessageW(active, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

[[noreturn]] void ProgramEntry() {
  g_windows.instance = GetModuleHandleW(nullptr);

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
  InitCommonControlsEx(&controls);
  HMODULE richEdit = LoadRichEdit();

  WSADATA winsock;
  if (WSAStartup(0x0202, &winsock) != 0) {
    if (richEdit) FreeLibrary(richEdit);
    ExitProcess(0);
  }

  {
    DWORD disposition = 0;
    ScopedKey key(OpenSettingsKey(KEY_READ | KEY_WRITE, &disposition));
    LoadSettings(key.Get(), disposition, g_settings);

    RegisterToviWinClass();

    int32_t place[4] = {int32_t(CW_USEDEFAULT), int32_t(CW_USEDEFAULT), kDefaultWidth, kDefaultHeight};
    ReadWindowPosition(key.Get(), place);
    g_windows.mainWindow = CreateMainWindow(place[0], place[1], place[2], place[3]);
  }

  ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
  UpdateWindow(g_windows.mainWindow);
  SignOnAtStart(g_windows.mainWindow);

  RunMessageLoop();

  if (richEdit) FreeLibrary(richEdit);
  ExitProcess(0);
}

// The constructors of the program's global objects, as the linker lists them: between
// __CTOR_LIST__, whose first word is -1, and a null; run from the last to the first, as the
// runtime runs them.
extern "C" void (*__CTOR_LIST__[])();

void RunConstructors() {
  size_t count = 0;
  while (__CTOR_LIST__[count + 1]) ++count;
  for (size_t i = count; i > 0; --i) __CTOR_LIST__[i]();
}

}  // namespace

// The runtime's relocator: puts right the pointers to data of the system's libraries.
extern "C" void _pei386_runtime_relocator();

// Where Windows starts the program (app/CMakeLists.txt names it), rather than in the C runtime's
// start-up code, which it has no use for: it takes no command line, initialises no runtime state
// of its own, and ends with ExitProcess, so the runtime's exit handling never runs. Leaving that
// code out keeps about 10 KiB out of Tovi.exe. The two steps of it the program needs are taken
// here: the pointers to data of the system's libraries put right, then the constructors of its
// global objects.
extern "C" [[noreturn]] void WINAPI ProgramStart() {
  _pei386_runtime_relocator();
  RunConstructors();
  ProgramEntry();
}

// What the constructors register to be undone at exit: nothing is, since ExitProcess ends the
// program (as it did with the runtime's start-up code, whose exit handling was never reached).
extern "C" int atexit(void (*)()) { return 0; }
