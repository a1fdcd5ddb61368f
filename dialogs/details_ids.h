// Control ids of the User Details window; the resource compiler reads this file too.
#pragma once

// User Details (104); the id order is the order the directory reply fills them in.
#define IDC_DETAILS_UIN 1016
#define IDC_DETAILS_EMAIL 1019
#define IDC_DETAILS_NICKNAME 1020
#define IDC_DETAILS_FIRST 1021
#define IDC_DETAILS_LAST 1022
