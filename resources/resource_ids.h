// Numeric ids of Tovi's resources and menu commands, shared by tovi.rc and the C++ code.
// Plain #defines, because the resource compiler reads this file too.
#pragma once

// Icons; the contact image list holds them in this order, from the first to the last, so
// image index = id - 16 (the ContactImage values and those of protocol/status_picture.h).
#define IDI_TOVI_INVISIBLE 16      // blue flower; also the window-class icon
#define IDI_TOVI_ONLINE 17         // green flower
#define IDI_TOVI_OFFLINE 18        // red flower
#define IDI_TOVI_AWAY 19           // green flower, "..." badge
#define IDI_TOVI_NA 20             // green flower, "NA" badge
#define IDI_TOVI_DND 21            // green flower, red no-entry badge
#define IDI_TOVI_OCCUPIED 22       // green flower, amber hourglass badge
#define IDI_TOVI_FREE_FOR_CHAT 23  // green flower, smiling badge
#define IDI_TOVI_FIRST_CONTACT_IMAGE IDI_TOVI_INVISIBLE
#define IDI_TOVI_LAST_CONTACT_IMAGE IDI_TOVI_FREE_FOR_CHAT

// Sounds, WAV images of resource type "WAVE" (made by tools/make_sounds.py).
#define IDR_SOUND_MESSAGE 401  // a text came
#define IDR_SOUND_ONLINE 402   // a contact came online

// The main menu bar, and the popup menus (one menu resource, a popup each, in the order of the
// IDM_POPUP_ indexes).
#define IDM_MAIN 303
#define IDM_POPUPS 304
#define IDM_POPUP_TRAY 0
#define IDM_POPUP_CONTACT 1
#define IDM_POPUP_MESSAGE_EDIT 2
#define IDM_POPUP_HISTORY_COPY 3
#define IDM_POPUP_USER 4

// Dialog templates.
#define IDD_OPTIONS 102
#define IDD_MESSAGE 103
#define IDD_DETAILS 104
#define IDD_ABOUT 105
#define IDD_FIND_ADD 106
#define IDD_AUTH_REQUEST 107
#define IDD_AUTH_REPLY 108
#define IDD_HISTORY 109

// Commands of the menu bar and the main window's popup menus.
#define IDM_HIDE_SHOW 39999
#define IDM_OPTIONS 40001
#define IDM_OFFLINE 40002
#define IDM_EXIT 40003
#define IDM_ONLINE 40004
#define IDM_AWAY 40005
#define IDM_NA 40006
#define IDM_OCCUPIED 40007
#define IDM_DND 40008
#define IDM_FREE_FOR_CHAT 40009
#define IDM_INVISIBLE 40010
#define IDM_ADD_USER 40011
#define IDM_ABOUT 40012
#define IDM_SEND_MESSAGE 40013
#define IDM_USER_DETAILS 40014
#define IDM_DELETE_USER 40015
#define IDM_WEBSITE 40016
#define IDM_RENAME_USER 40017

// Commands of the three popup menus the conversation window borrows; they go to that window.
#define IDM_EDIT_CUT 40100
#define IDM_EDIT_COPY 40101
#define IDM_EDIT_PASTE 40102
#define IDM_EDIT_DELETE 40103
#define IDM_EDIT_SELECT_ALL 40104
#define IDM_HISTORY_COPY 40105
#define IDM_HISTORY_SELECT_ALL 40106
#define IDM_USER_HISTORY 40107
#define IDM_USER_INFO 40108
#define IDM_USER_ADD 40109
#define IDM_USER_COPY_UIN 40110
