// Control ids of the History window; the resource compiler reads this file too.
#pragma once

#define IDC_HISTORY_TEXT 1101
#define IDC_HISTORY_FIND_LABEL 1102
#define IDC_HISTORY_FIND 1103
#define IDC_HISTORY_FIND_NEXT 1104
#define IDC_HISTORY_NOT_FOUND 1105
#define IDC_HISTORY_CLOSE 1106
