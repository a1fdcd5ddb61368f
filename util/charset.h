// The character-set word of a message text fragment: how its bytes are to be read. Texts that
// carry none (typed and offline messages, nicknames, directory fields, reasons) are read as
// kCharsetAscii.
#pragma once
#include <cstdint>

constexpr uint16_t kCharsetAscii = 0x0000;  // 7-bit; in practice UTF-8 or the sender's ANSI
constexpr uint16_t kCharsetUcs2 = 0x0002;   // UCS-2 big-endian, read as UTF-16BE
constexpr uint16_t kCharset8Bit = 0x0003;   // a single-byte code page: the sender's own
