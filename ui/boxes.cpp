// The program's error box.
#include "ui/boxes.h"

void ShowErrorBox(HWND owner, const char* text, UINT icon) {
  MessageBoxA(owner, text, "Tovi - Error", MB_OK | icon);
}
