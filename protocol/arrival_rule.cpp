// The first presence burst after a sign-on, told from the arrivals that follow it.
#include "protocol/arrival_rule.h"

void ArrivalRule::SignedOn(uint64_t now) {
  signedOn_ = true;
  inBurst_ = true;
  signedOnAt_ = lastInBurst_ = now;
}

bool ArrivalRule::Announce(uint64_t now) {
  if (!signedOn_) return false;
  // A clock that went back keeps the burst going: at worst one arrival is not announced.
  if (inBurst_ && (now < lastInBurst_ ||
                   (now - lastInBurst_ <= kArrivalBurstQuiet && now - signedOnAt_ <= kArrivalBurstMost))) {
    lastInBurst_ = now;
    return false;
  }
  inBurst_ = false;
  return true;
}
