// The order of the contact list: contacts who are not offline first, then the offline ones,
// each block in text order. Portable, so tests and fakes order rows exactly as the window does.
#pragma once

// What the ordering looks at in a row: at most the first 31 characters of its text, and its
// picture (a ContactImage).
struct ContactSortKey {
  char text[32];
  int image;
};

// Fills `key` from a row's full text and picture.
void MakeContactSortKey(const char* text, int image, ContactSortKey* key);

// Negative when row A goes before row B, positive when after, 0 when they are of equal rank.
int CompareContactRows(const ContactSortKey& a, const ContactSortKey& b);
int CompareContactRows(const char* textA, int imageA, const char* textB, int imageB);
