// The commands on the focused contact (Send Message, View User Details, Delete User), and what
// the windows do with the contacts the session tells of: someone added the user, a pending
// addition to carry out.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "dialogs/message_window.h"

// With no focused contact these do nothing.
void SendMessageToFocused(HWND mainWindow);
void ViewFocusedDetails(HWND mainWindow);
// The row goes only once the server has the deletion.
void DeleteFocused(HWND mainWindow);

// Texts received from `uin`, in order, added to its conversation window as one update; the
// window is opened when there is none, and then appears without activation when another
// window is active: a received text never takes the keyboard. The message sound plays when
// that window is not the one the user is in.
void ShowReceivedTexts(uint32_t uin, const IncomingText* texts, size_t count);

// A notice, one at a time with the others: "Bob (10004) added you to his/her contact list."
void NoticeAddedYou(HWND mainWindow, uint32_t uin);
// Adds the contact the user asked to add from an authorization request, unless it is listed
// by now: a row, then the server-stored list edit, the nickname as the directory gave it.
void AddPendingContact(uint32_t uin, const wchar_t* nickname);
