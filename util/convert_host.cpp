// Host stand-in for the platform conversion: UTF-8 to Windows-1252, characters without a
// Windows-1252 form become '?'. Used only by host tests; the program uses convert_win32.cpp.
#include "util/text.h"
