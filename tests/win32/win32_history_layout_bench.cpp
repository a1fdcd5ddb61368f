// Measures what makes a long text slow to show in a rich edit like the conversation history
// (run by hand under Wine, never by CTest). For each size and form it makes a fresh
// RichEdit20W of the history's styles and size, inserts one text the way the window does
// (drawing off, one EM_REPLACESEL at the end, drawing on, one paint) and prints the seconds
// until the paint is done.
//
//   win32_history_layout_bench.exe [sizes, default 1000,5000,10000,20000] [forms, default all]
//
// Forms:
//   words      letters with a space every tenth unit, one paragraph (what a long text was)
//   word       one word of letters, no space
//   nowrap     words, with the control's word wrap turned off
//   redraw     words, with the drawing left on during the insertion
//   pieces     words, one paragraph inserted in pieces of 1000 units
//   lines250, lines500, lines1000, lines2000
//              words, a line break in place of the last space before every 250 ... 2000 units
#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Words(size_t size) {
  std::wstring text;
  for (size_t i = 0; i < size; ++i) text += i % 10 == 9 ? L' ' : wchar_t(L'a' + i % 26);
  return text;
}

std::wstring Word(size_t size) {
  std::wstring text;
  for (size_t i = 0; i < size; ++i) text += wchar_t(L'a' + i % 26);
  return text;
}

// The words with the last space before every `limit` units made a line break.
std::wstring Lines(size_t size, size_t limit) {
  std::wstring text = Words(size);
  size_t start = 0;
  while (text.size() - start > limit) {
    size_t cut = text.rfind(L' ', start + limit);
    text.replace(cut, 1, L"\r\n");
    start = cut + 2;
  }
  return text;
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

double Measure(const std::string& form, size_t size) {
  HWND edit = CreateWindowExW(
      0, L"RichEdit20W", L"",
      WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 420,
      260, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  SendMessageW(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessageW(edit, WM_SETTEXT, 0, LPARAM(L"10001:\r\nhello\r\n"));
  Pump();
  std::wstring text = form == "word" ? Word(size) : Words(size);
  if (form.rfind("lines", 0) == 0) text = Lines(size, size_t(atoi(form.c_str() + 5)));
  if (form == "nowrap") SendMessageW(edit, EM_SETTARGETDEVICE, 0, 1);
  const bool redraw = form == "redraw";
  LARGE_INTEGER begun, done;
  QueryPerformanceCounter(&begun);
  if (!redraw) SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
  CHARRANGE end = {-1, -1};
  SendMessageW(edit, EM_EXSETSEL, 0, LPARAM(&end));
  SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(L"20001:\r\n"));
  if (form == "pieces") {
    for (size_t at = 0; at < text.size(); at += 1000)
      SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(text.substr(at, 1000).c_str()));
  } else {
    SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(text.c_str()));
  }
  SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(L"\r\n"));
  if (!redraw) SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(edit, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  UpdateWindow(edit);
  Pump();
  QueryPerformanceCounter(&done);
  DestroyWindow(edit);
  Pump();
  return Seconds(begun, done);
}

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = list;; ++p) {
    if (*p == ',' || *p == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  strcat(system, "\\RichEd20.dll");
  if (!LoadLibraryA(system)) {
    printf("RichEd20.dll did not load\n");
    return 1;
  }
  const std::vector<std::string> sizes = Split(argc > 1 ? argv[1] : "1000,5000,10000,20000");
  const std::vector<std::string> forms =
      Split(argc > 2 ? argv[2] : "words,word,nowrap,redraw,pieces,lines250,lines500,lines1000,lines2000");
  printf("%-10s", "units");
  for (const std::string& form : forms) printf(" %10s", form.c_str());
  printf("\n");
  for (const std::string& size : sizes) {
    printf("%-10s", size.c_str());
    fflush(stdout);
    for (const std::string& form : forms) {
      printf(" %10.3f", Measure(form, size_t(atoi(size.c_str()))));
      fflush(stdout);
    }
    printf("\n");
  }
  return 0;
}
