// Which contacts coming online are announced with the online sound. A sign-on is followed by
// the presence of every contact already online, all at once: that first burst is news to no
// one and stays silent. It is over once the presences have paused for kArrivalBurstQuiet, or
// kArrivalBurstMost after the sign-on, whichever comes first; a contact that comes online
// after it is announced. Times are milliseconds, from any start, given by the caller.
#pragma once
#include <cstdint>

constexpr uint64_t kArrivalBurstQuiet = 3000;
constexpr uint64_t kArrivalBurstMost = 30000;

class ArrivalRule {
 public:
  // A sign-on completed: its burst begins.
  void SignedOn(uint64_t now);
  // The session ended: nothing is announced until the next sign-on.
  void SignedOff() { signedOn_ = false; }
  // A contact went from offline to online at `now`: whether that is announced.
  bool Announce(uint64_t now);

 private:
  bool signedOn_ = false;
  bool inBurst_ = false;
  uint64_t signedOnAt_ = 0;
  uint64_t lastInBurst_ = 0;
};
