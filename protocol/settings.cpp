// The process's in-memory settings.
#include "protocol/settings.h"

Settings g_settings;
