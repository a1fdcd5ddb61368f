// The contact-list ordering rule.
#include "shell/contact_order.h"

#include "handlers/frontend.h"
#include "util/text.h"

void MakeContactSortKey(const char* text, int image, ContactSortKey* key) {
  unsigned n = 0;
  while (n < sizeof key->text - 1 && text[n] != 0) {
    key->text[n] = text[n];
    ++n;
  }
  key->text[n] = 0;
  key->image = image;
}

int CompareContactRows(const ContactSortKey& a, const ContactSortKey& b) {
  // Online, away and not-available rows rank alike; only "offline" is pushed to the end.
  if (a.image != b.image) {
    if (a.image == kImageOffline) return 1;
    if (b.image == kImageOffline) return -1;
  }
  return CompareTexts(a.text, b.text);
}

int CompareContactRows(const char* textA, int imageA, const char* textB, int imageB) {
  ContactSortKey a, b;
  MakeContactSortKey(textA, imageA, &a);
  MakeContactSortKey(textB, imageB, &b);
  return CompareContactRows(a, b);
}
