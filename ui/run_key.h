// Starting Tovi with Windows: the value "Tovi" in the current user's Run key
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run), holding the program's
// full path in quotes, which Windows runs when the user logs on.
#pragma once

// Adds this program (its own full path, whatever characters it holds) or removes it; true
// when the Run key then says what was asked.
bool SetStartWithWindows(bool on);

// The same for a given program path; SetStartWithWindows passes its own. A path with a quote
// in it, which no Windows path holds, is refused.
bool WriteRunEntry(const wchar_t* programPath);
bool RemoveRunEntry();
