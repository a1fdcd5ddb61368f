// Reading and writing the settings in the registry.
#include <windows.h>
#include "shell/settings.h"
