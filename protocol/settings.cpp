// The process's in-memory settings.
#include "protocol/settings.h"

namespace {

constexpr Settings WithDefaultPreferences() {
  Settings settings{};
  settings.ShowGroups = kDefaultShowGroups;
  settings.HideOffline = kDefaultHideOffline;
  return settings;
}

}  // namespace

// The preferences hold their defaults before the store is read, for whatever runs first.
constinit Settings g_settings = WithDefaultPreferences();
