// Ordering cases for the contact list, shared by the host test of the rule and the test of the
// real list view under Wine, so both are held to the same table.
#pragma once
#include "protocol/frontend.h"

struct ContactOrderCase {
  const char* what;
  const char* textA;
  int imageA;
  const char* textB;
  int imageB;
  int expected;  // sign of CompareContactRows(A, B)
};

// 32 characters; the 31-character prefixes below differ only from the 32nd on.
#define TOVI_LONG31 "abcdefghijklmnopqrstuvwxyz01234"

inline constexpr ContactOrderCase kContactOrderCases[] = {
    {"online Al before away Bob", "Al", kImageOnline, "Bob", kImageAway, -1},
    {"away Bob before online Carl", "Bob", kImageAway, "Carl", kImageOnline, -1},
    {"online Carl before offline Aaron", "Carl", kImageOnline, "Aaron", kImageOffline, -1},
    {"away Bob before offline Aaron", "Bob", kImageAway, "Aaron", kImageOffline, -1},
    {"not-available Zed before offline Aaron", "Zed", kImageNotAvailable, "Aaron", kImageOffline, -1},
    {"offline rows in text order", "Aaron", kImageOffline, "Bob", kImageOffline, -1},
    {"upper case before lower case", "Bob", kImageOnline, "alice", kImageOnline, -1},
    {"high byte before digit", "\x80xyz", kImageAway, "0abc", kImageAway, -1},
    {"shorter prefix first", "Ann", kImageOnline, "Anna", kImageOnline, -1},
    {"high byte after the prefix before the prefix", "Ann\x80", kImageOnline, "Ann", kImageOnline, -1},
    {"31-character prefixes equal, same picture", TOVI_LONG31 "X", kImageOnline, TOVI_LONG31 "Y",
     kImageOnline, 0},
    {"31-character prefixes equal, both present", TOVI_LONG31 "Y", kImageNotAvailable, TOVI_LONG31 "X",
     kImageAway, 0},
    {"31-character prefixes, offline still last", TOVI_LONG31 "Y", kImageOnline, TOVI_LONG31 "X",
     kImageOffline, -1},
    {"31-character prefixes equal, both offline", TOVI_LONG31 "B", kImageOffline, TOVI_LONG31 "A",
     kImageOffline, 0},
    {"the 31st character still counts", TOVI_LONG31, kImageOnline, "abcdefghijklmnopqrstuvwxyz01235",
     kImageOnline, -1},
};

#undef TOVI_LONG31

// A roster in display order before and after Aaron comes online.
struct ContactRosterRow {
  const char* text;
  int image;
};
inline constexpr ContactRosterRow kRosterBefore[] = {
    {"Al", kImageOnline}, {"Bob", kImageAway}, {"Carl", kImageOnline}, {"Aaron", kImageOffline}};
inline constexpr const char* kRosterAfterAaronOnline[] = {"Aaron", "Al", "Bob", "Carl"};
