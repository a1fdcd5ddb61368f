// Control ids of the authorization windows; the resource compiler reads this file too.
#pragma once

// Authorization Request (107) and Authorization Reply (108).
#define IDC_AUTH_REASON 1000
#define IDC_AUTH_GRANT 1001  // "&Okay" in the reply window
#define IDC_AUTH_DENY 1002
#define IDC_AUTH_CLOSE 1003
#define IDC_AUTH_UIN 1004
#define IDC_AUTH_ADD 1005
#define IDC_AUTH_RESULT 1006  // the reply window: granted or denied
