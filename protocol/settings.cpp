// The process's in-memory settings and the defaults of the preferences.
#include "protocol/settings.h"

// Zero-initialised as a static, so preferences whose default is true read false until
// SetDefaultPreferences has run on it.
Settings g_settings;

// Assigns only the preference flags; login fields, proxy fields and KeepAliveSeconds keep what
// they held.
void SetDefaultPreferences(Settings& settings) {
  settings.Md5Login = kDefaultMd5Login;
  settings.KeepHistory = kDefaultKeepHistory;
  settings.SendWithEnter = kDefaultSendWithEnter;
  settings.PlaySounds = kDefaultPlaySounds;
  settings.ShowGroups = kDefaultShowGroups;
  settings.HideOffline = kDefaultHideOffline;
  settings.SignOnAtStart = kDefaultSignOnAtStart;
  settings.StartWithWindows = kDefaultStartWithWindows;
}

// Compares all 32 bits unmasked, so a value must equal a listed word exactly.
bool IsStatusWord(uint32_t value) {
  switch (value) {
    case kStatusWordOnline:
    case kStatusWordFreeForChat:
    case kStatusWordAway:
    case kStatusWordNotAvailable:
    case kStatusWordOccupied:
    case kStatusWordDoNotDisturb:
    case kStatusWordInvisible: return true;
    default: return false;
  }
}
