// The picture a contact's status word shows on its row, and the pictures that follow the first
// five in the contact image list.
#pragma once
#include <cstdint>

#include "protocol/frontend.h"

// The status word is a set of bits; a contact may hold several at once.
constexpr uint16_t kStatusAway = 0x0001;
constexpr uint16_t kStatusDoNotDisturb = 0x0002;
constexpr uint16_t kStatusNotAvailable = 0x0004;
constexpr uint16_t kStatusOccupied = 0x0010;
constexpr uint16_t kStatusFreeForChat = 0x0020;

// Pictures of the statuses beyond online, away and not available, in the image list's order
// after kImageNotAvailable (image index = icon id - 16, as for the first five).
constexpr int kImageDoNotDisturb = 5;
constexpr int kImageOccupied = 6;
constexpr int kImageFreeForChat = 7;
// How many pictures the contact image list holds.
constexpr int kContactImageCount = 8;

// The picture of a status word, by its strongest bit: not available, then do not disturb,
// then occupied, then away, then free for chat; a word with none of them is online. Other
// bits (invisible, birthday, web-aware, ...) do not change the picture.
int ImageOfStatusWord(uint16_t status);
