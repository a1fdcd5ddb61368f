// The process's in-memory settings and the defaults of the preferences.
#include "protocol/settings.h"

namespace {

constexpr Settings WithDefaultPreferences() {
  Settings settings{};
  SetDefaultPreferences(settings);
  return settings;
}

}  // namespace

// The preferences hold their defaults before the store is read, for whatever runs first.
constinit Settings g_settings = WithDefaultPreferences();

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
