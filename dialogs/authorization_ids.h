// Control ids of the authorization, user-details and About windows; the resource compiler
// reads this file too.
#pragma once

// Authorization Request (107) and Authorization Reply (108).
#define IDC_AUTH_REASON 1000
#define IDC_AUTH_GRANT 1001  // "&Okay" in the reply window
#define IDC_AUTH_DENY 1002
#define IDC_AUTH_CLOSE 1003
#define IDC_AUTH_UIN 1004
#define IDC_AUTH_ADD 1005

// User Details (104); the id order is the order the directory reply fills them in.
#define IDC_DETAILS_UIN 1016
#define IDC_DETAILS_EMAIL 1019
#define IDC_DETAILS_NICKNAME 1020
#define IDC_DETAILS_FIRST 1021
#define IDC_DETAILS_LAST 1022

// About (105).
#define IDC_ABOUT_CLOSE 1025
