// The picture of a contact's status word.
#include "protocol/status_picture.h"

namespace {

// Strongest first: a word that holds several bits shows the first of them found here.
constexpr struct {
  uint16_t bit;
  int image;
} kPictureByBit[] = {
    {kStatusNotAvailable, kImageNotAvailable}, {kStatusDoNotDisturb, kImageDoNotDisturb},
    {kStatusOccupied, kImageOccupied},         {kStatusAway, kImageAway},
    {kStatusFreeForChat, kImageFreeForChat},
};

}  // namespace

int ImageOfStatusWord(uint16_t status) {
  for (const auto& entry : kPictureByBit)
    if (status & entry.bit) return entry.image;
  return kImageOnline;
}
