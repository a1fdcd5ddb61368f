// The process's in-memory settings.
#include "shell/settings.h"

Settings g_settings;
