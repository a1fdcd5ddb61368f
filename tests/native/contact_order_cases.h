// Ordering cases for the contact list, shared by the host test of the rule and the test of the
// real list view under Wine, so both are held to the same table.
#pragma once
#include "protocol/frontend.h"

struct ContactOrderCase {
  const char* what;
  const char16_t* textA;
  int imageA;
  const char16_t* textB;
  int imageB;
  int expected;  // sign of CompareContactRows(A, B)
};

// 32 characters; the 31-character prefixes below differ only from the 32nd on.
#define TOVI_LONG31 u"abcdefghijklmnopqrstuvwxyz01234"

inline constexpr ContactOrderCase kContactOrderCases[] = {
    {"online Al before away Bob", u"Al", kImageOnline, u"Bob", kImageAway, -1},
    {"away Bob before online Carl", u"Bob", kImageAway, u"Carl", kImageOnline, -1},
    {"online Carl before offline Aaron", u"Carl", kImageOnline, u"Aaron", kImageOffline, -1},
    {"away Bob before offline Aaron", u"Bob", kImageAway, u"Aaron", kImageOffline, -1},
    {"not-available Zed before offline Aaron", u"Zed", kImageNotAvailable, u"Aaron", kImageOffline, -1},
    {"offline rows in text order", u"Aaron", kImageOffline, u"Bob", kImageOffline, -1},
    {"upper case before lower case", u"Bob", kImageOnline, u"alice", kImageOnline, -1},
    {"a letter beyond 7 bits before a digit", u"\u00C9xyz", kImageAway, u"0abc", kImageAway, -1},
    {"another script before a digit", u"\u0416xyz", kImageAway, u"0abc", kImageAway, -1},
    {"an emoji before a digit", u"\U0001F600", kImageAway, u"0abc", kImageAway, -1},
    {"letters beyond 7 bits among themselves", u"\u00C9", kImageOnline, u"\u0416", kImageOnline, -1},
    {"shorter prefix first", u"Ann", kImageOnline, u"Anna", kImageOnline, -1},
    {"a letter beyond 7 bits after the prefix before the prefix", u"Ann\u00E9", kImageOnline, u"Ann",
     kImageOnline, -1},
    {"31-character prefixes equal, same picture", TOVI_LONG31 u"X", kImageOnline, TOVI_LONG31 u"Y",
     kImageOnline, 0},
    {"31-character prefixes equal, both present", TOVI_LONG31 u"Y", kImageNotAvailable, TOVI_LONG31 u"X",
     kImageAway, 0},
    {"31-character prefixes, offline still last", TOVI_LONG31 u"Y", kImageOnline, TOVI_LONG31 u"X",
     kImageOffline, -1},
    {"31-character prefixes equal, both offline", TOVI_LONG31 u"B", kImageOffline, TOVI_LONG31 u"A",
     kImageOffline, 0},
    {"the 31st character still counts", TOVI_LONG31, kImageOnline, u"abcdefghijklmnopqrstuvwxyz01235",
     kImageOnline, -1},
};

#undef TOVI_LONG31

// A roster in display order before and after Aaron comes online.
struct ContactRosterRow {
  const char16_t* text;
  int image;
};
inline constexpr ContactRosterRow kRosterBefore[] = {
    {u"Al", kImageOnline}, {u"Bob", kImageAway}, {u"Carl", kImageOnline}, {u"Aaron", kImageOffline}};
inline constexpr const char16_t* kRosterAfterAaronOnline[] = {u"Aaron", u"Al", u"Bob", u"Carl"};
