// Control ids of the conversation window; the resource compiler reads this file too.
#pragma once

#define IDC_MESSAGE_HISTORY 1011
#define IDC_MESSAGE_INPUT 1012
#define IDC_MESSAGE_SEND 1013
#define IDC_MESSAGE_CLOSE 1014
#define IDC_MESSAGE_USER_MENU 1015
#define IDC_MESSAGE_LABEL 1016
