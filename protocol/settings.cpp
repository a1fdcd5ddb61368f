// The process's in-memory settings and the defaults of the preferences.
#include "protocol/settings.h"

Settings g_settings;

void SetDefaultPreferences(Settings& settings) {
  settings.KeepHistory = kDefaultKeepHistory;
  settings.SendWithEnter = kDefaultSendWithEnter;
  settings.PlaySounds = kDefaultPlaySounds;
}
