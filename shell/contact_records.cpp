// Where contact records come from and go to. Kept in a file of its own so a test program can
// supply its own pair and count what the list releases.
#include "shell/contact_list.h"

ContactEntry* NewContactEntry() {
  return static_cast<ContactEntry*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ContactEntry)));
}

void ReleaseContactEntry(ContactEntry* entry) { HeapFree(GetProcessHeap(), 0, entry); }
