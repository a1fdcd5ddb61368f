// The History window: a contact's whole conversation history, read from its file, in a
// read-only box with a find box under it. One window a contact; each window owns its Uin.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The History window of `uin`: the open one brought to the front, or a new one (no owner)
// shown activated. Null when it could not be made.
HWND OpenHistoryWindow(uint32_t uin);

// The box shows at most this many characters of a history: a longer one is shown from the
// first entry that brings it under the bound, under a line that names the file, which holds
// it all.
constexpr size_t kHistoryWindowMost = 4 << 20;

INT_PTR CALLBACK HistoryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
