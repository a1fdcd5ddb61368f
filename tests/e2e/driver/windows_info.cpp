// Describing a window of another process for the end-to-end tests.
#include "tests/e2e/driver/windows_info.h"

#include <vector>

#include "tests/e2e/driver/remote_list.h"

// Asks a window of another process for its text and describes it as a JSON object. WindowText
// requests the length and then the text, both through SendWithin, so a hung window costs a limited
// wait and yields an empty string. DescribeWindow joins that text with what the system itself
// reports.
std::wstring WindowText(HWND window) {
  LRESULT length = 0;
  if (!SendWithin(window, WM_GETTEXTLENGTH, 0, 0, &length) || length < 0) return {};
  std::vector<wchar_t> buffer(size_t(length) + 2, 0);
  LRESULT got = 0;
  if (!SendWithin(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), &got))
    return {};
  // The text may change between the two messages, so its end is found by the terminator.
  return std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

Reply DescribeWindow(HWND window) {
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &pid);
  RECT rect = {}, client = {};
  GetWindowRect(window, &rect);
  GetClientRect(window, &client);
  // GetClientRect starts at 0,0; converting both corners puts it in screen coordinates like rect.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  Reply r;
  // The styles pass through unsigned long so that a set top bit, as in WS_POPUP, does not give a
  // negative number.
  r.Number("hwnd", reinterpret_cast<LONG_PTR>(window))
      .Number("pid", pid)
      .Number("tid", thread)
      .Text("class", className, strlen(className))
      .Text("text", WindowText(window))
      .Number("id", GetDlgCtrlID(window))
      .Number("style", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)))
      .Number("exstyle", static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)))
      .Rect("rect", rect)
      .Rect("client", client)
      .Bool("visible", IsWindowVisible(window))
      .Bool("enabled", IsWindowEnabled(window))
      .Bool("iconic", IsIconic(window))
      .Number("parent", reinterpret_cast<LONG_PTR>(GetParent(window)))
      .Number("owner", reinterpret_cast<LONG_PTR>(GetWindow(window, GW_OWNER)));
  // A dialog's user value (conversation windows keep their partner's Uin there).
  if (strcmp(className, "#32770") == 0) r.Number("dialog_user", GetWindowLongA(window, DWL_USER));
  return r;
}
