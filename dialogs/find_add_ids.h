// Control ids of the Find/Add Contacts window; the resource compiler reads this file too.
#pragma once

#define IDC_FIND_BY_UIN 1026
#define IDC_FIND_BY_EMAIL 1027
#define IDC_FIND_BY_NAME 1028
#define IDC_FIND_UIN 1029
#define IDC_FIND_EMAIL 1030
#define IDC_FIND_NICKNAME 1031
#define IDC_FIND_FIRST 1032
#define IDC_FIND_LAST 1033
#define IDC_FIND_SEARCH 1034
#define IDC_FIND_ADD 1035
#define IDC_FIND_RESULTS 1036
