// What a conversation keeps on disk: each entry shown or sent, appended to the contact's
// history file while "Keep conversation history" is on; the recent past a window opens with;
// and the user's texts on their way, which become history once all of their bytes are on
// the wire (a text that never got there is not history). A write that fails is said once in
// the window, and the conversation goes on.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "protocol/history_file.h"

// Appends the entries, in order and in one write, to the history of the conversation with
// `uin` (nothing when history is off or no own Uin is set).
void KeepEntries(uint32_t uin, const HistoryEntry* entries, size_t count);
// Shows the window's partner's last entries (kRecentPastEntries), set apart.
void ShowRecentPast(HWND window, uint32_t uin);

// The number the next text handed to the connection goes by (in its receipt).
uint32_t NextSentEntry();
// Remembers a text handed to the connection under that number, with what its history entry
// will say; copied.
void RememberSent(uint32_t uin, uint32_t number, const HistoryEntry& entry);

// What became of a text the window handed to the connection (its receipt's entry): all of its
// bytes are on the wire (it becomes history), or the session ended before (the window says so).
void MarkTextWritten(uint32_t uin, uint32_t entry);
void TellTextNotSent(uint32_t uin, uint32_t entry);
