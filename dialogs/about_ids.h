// Control ids of the About window; the resource compiler reads this file too.
#pragma once

// About (105).
#define IDC_ABOUT_CLOSE 1025
