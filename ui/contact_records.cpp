// Where contact records come from and go to. Kept in a file of its own so a test program can
// supply its own pair and count what the list releases.
#include "ui/contact_list.h"

ContactRow* NewContactRecord() {
  return static_cast<ContactRow*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ContactRow)));
}

void ReleaseContactRecord(ContactRow* record) { HeapFree(GetProcessHeap(), 0, record); }
