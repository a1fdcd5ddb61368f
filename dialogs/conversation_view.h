// The history pane of a conversation window: the entries as they come, each under its
// sender's name and time; the recent past it opens with, set apart in a lighter colour above
// a line; the program's own notes. It keeps no more than kPaneMost characters and no more than
// kPaneMostEntries entries: the oldest entries leave first (the history file keeps them, and
// the History window shows them), and the pane keeps no undo record. Both bounds are set by
// what a rich edit holds for what it shows, not by the text's own size: Wine's holds about
// 5 KB for every paragraph however short (20,000 short texts would take 200 MB) and some
// 300 to 600 bytes for every character of a long one (a megabyte of text, 400 MB).
#pragma once
#include <windows.h>

#include <cstddef>

#include "protocol/history_file.h"

constexpr LONG kPaneMost = 1 << 16;
constexpr LONG kPaneKept = kPaneMost / 4 * 3;  // what a trim leaves, so trims come seldom
constexpr size_t kPaneMostEntries = 1000;
constexpr size_t kPaneKeptEntries = kPaneMostEntries / 4 * 3;

// Readies a new window's pane: no undo record, and no 32K limit (a rich edit stops taking
// text there unless told otherwise).
void PreparePane(HWND window);
// New entries, in order, as one update: one insertion, one drawing.
void ShowEntries(HWND window, const HistoryEntry* entries, size_t count);
// The entries a window opens with, in the lighter colour, and the line under them. Nothing
// for no entries.
void ShowPastEntries(HWND window, const HistoryEntries& past);
// A line of the program's own, such as a text that never went.
void ShowNote(HWND window, const char16_t* text, size_t length);
