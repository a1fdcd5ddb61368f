// The conversion tests expect Windows-1252 as the ANSI code page: always so for the host
// stand-ins, and Wine's default.
#pragma once
#ifdef _WIN32
#include <windows.h>
#endif

inline bool AnsiIsWindows1252() {
#ifdef _WIN32
  return GetACP() == 1252;
#else
  return true;
#endif
}
