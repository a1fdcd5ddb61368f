// The History window: a contact's conversation history, read from its file, in a read-only box
// with a find box under it. One window a contact; each window owns its Uin.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The History window of `uin`: the open one brought to the front, or a new one (no owner)
// shown activated. Null when it could not be made.
HWND OpenHistoryWindow(uint32_t uin);

// The box shows a history whole up to this many characters (about 15,000 everyday lines), a
// longer one from the first entry that brings it under the bound (its last 4 MB at most are
// read), under a line that names the file, which holds it all: a rich edit takes seconds for
// each further mebibyte.
constexpr size_t kHistoryWindowMost = 1 << 20;

INT_PTR CALLBACK HistoryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
