// Reading a list-view control that lives in another process: the request records and text
// buffers go into memory allocated in that process, and the answers are copied back.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct RemoteRow {
  int index = 0;
  std::vector<std::wstring> columns;  // text of column 0, then the sub-items
  int image = -1;
  LPARAM param = 0;
  UINT state = 0;    // LVIS_FOCUSED, LVIS_SELECTED
  RECT bounds = {};  // screen coordinates: the whole row, its picture, its text
  RECT icon = {};
  RECT label = {};
  bool hasEntry = false;  // the 8 bytes at `param` could be read from the owner
  unsigned char entry[8] = {};
};

struct RemoteColumn {
  std::wstring title;
  int width = 0;
};

// The rows in index order, with `columns` texts each (at least 1). readEntries: also copy the
// 8 bytes each row's item data points to in the owner process. false when the control or its
// process cannot be reached.
bool ReadRemoteRows(HWND list, int columns, bool readEntries, std::vector<RemoteRow>& rows);
// The columns of a report view, as many as its header holds.
bool ReadRemoteColumns(HWND list, std::vector<RemoteColumn>& columns);
// Sends a message (in its wide form) and waits at most a few seconds for the answer; false on
// a time-out.
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
