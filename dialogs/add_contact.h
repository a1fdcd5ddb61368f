// Adding someone who wrote or asked to the contact list: the directory is asked for their
// short information, and its reply adds the row and the server-stored item under the nickname
// it gives (the pending addition the session hands back as an event).
#pragma once
#include <windows.h>

#include <cstdint>

// Sends the request for `uin`. false, with the user told in a box owned by `owner`, when it
// could not go; nothing is pending then.
bool AskToAddContact(HWND owner, uint32_t uin);
