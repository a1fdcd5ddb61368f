// Benchmark of the contact list's sort on the real list view (run by hand under Wine, never by
// CTest): a 1000-row sort, the same sort done by finding and reading both rows at every
// comparison, and the 500 presence changes that follow a sign-on, each found, pictured and sorted.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <random>
#include <string>

#include "shell/contact_list.h"
#include "shell/contact_order.h"

namespace {

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

void ReadByRecord(LPARAM record, ContactSortKey* key) {
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = record;
  const int row = int(SendMessageA(g_contactList, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&find)));
  key->text[0] = 0;
  key->image = -1;
  ReadContactRow(row, key->text, sizeof key->text, &key->image, nullptr);
}

// The sort as first described: each comparison looks both rows up from the start of the list.
int CALLBACK CompareByWalking(LPARAM a, LPARAM b, LPARAM) {
  ContactSortKey keyA, keyB;
  ReadByRecord(a, &keyA);
  ReadByRecord(b, &keyB);
  return CompareContactRows(keyA, keyB);
}

void Fill(int rows, std::mt19937& random) {
  ClearContactList();
  const uint8_t ids[4] = {};
  for (int i = 0; i < rows; ++i) {
    std::string name = "contact" + std::to_string(random() % 100000);
    AddContactRow(name.c_str(), uint32_t(10000 + i), ids);
    constexpr int kPresent[] = {1, 3, 4};  // online, away, not available
    if (i % 2 == 0) SetContactImage(FindRowByUin(uint32_t(10000 + i)), kPresent[random() % 3]);
  }
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, nullptr, nullptr, nullptr, nullptr);
  g_contactList = CreateWindowExA(0, WC_LISTVIEWA, nullptr, WS_CHILD | WS_VISIBLE | LVS_SMALLICON | LVS_SORTDESCENDING, 0,
                                  0, 290, 390, parent, nullptr, nullptr, nullptr);
  std::mt19937 random(7);
  constexpr int kRows = 1000;

  Fill(kRows, random);
  double start = Now();
  constexpr int kSorts = 20;
  for (int i = 0; i < kSorts; ++i) {
    SetContactImage(int(random() % kRows), 1 + int(random() % 4));
    SortContactList();
  }
  std::printf("SortContactList, %d rows: %.2f ms per sort\n", kRows, (Now() - start) / kSorts);

  Fill(kRows, random);
  start = Now();
  SendMessageA(g_contactList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareByWalking));
  std::printf("walking comparison, %d rows: %.2f ms per sort\n", kRows, Now() - start);

  // Sign-on: every row offline, then 500 contacts come online one presence notice at a time.
  ClearContactList();
  const uint8_t ids[4] = {};
  for (int i = 0; i < kRows; ++i) AddContactRow(("contact" + std::to_string(random() % 100000)).c_str(), uint32_t(i), ids);
  SortContactList();
  start = Now();
  double longest = 0;
  for (int i = 0; i < kRows; i += 2) {
    const double one = Now();
    SetContactImage(FindRowByUin(uint32_t(i)), 1);
    SortContactList();
    if (Now() - one > longest) longest = Now() - one;
  }
  std::printf("500 presence changes on %d rows: %.1f ms in all, longest %.2f ms\n", kRows, Now() - start, longest);
  DestroyWindow(parent);
  return 0;
}
