// The online sound's rule: the presences right after a sign-on are silent, later arrivals are
// announced.
#include "protocol/arrival_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
  enum { kSignOn, kSignOff, kArrival } what;
  // Milliseconds, as the cases show: 1200 to 4200 is the 3 s pause. A sign-off passes no time on,
  // so its value only places the step for a reader.
  uint64_t time;
  // Checked for kArrival steps alone; in the other steps false is filler.
  bool announced;  // for an arrival
};

TEST(ArrivalRule, TheFirstBurstIsSilentAndLaterArrivalsAreAnnounced) {
  using S = Step;
  // Both limits are pinned from each side. A gap of 4200 - 1200 = 3000 stays silent while 7201 -
  // 4200 = 3001 is announced, and 30000 after the sign-on is silent while 32000 is announced,
  // although only 2000 after the arrival before it.
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"before any sign-on", {{S::kArrival, 5000, false}}},
      {"the burst, then an arrival",
       {{S::kSignOn, 1000, false},
        {S::kArrival, 1000, false},
        {S::kArrival, 1200, false},
        {S::kArrival, 4200, false},  // 3 s after the one before: still the burst
        {S::kArrival, 7201, true},
        {S::kArrival, 7300, true}}},
      {"a burst that never pauses ends 30 s after the sign-on",
       {{S::kSignOn, 0, false},
        {S::kArrival, 2000, false},
        {S::kArrival, 4000, false},
        {S::kArrival, 6000, false},
        {S::kArrival, 8000, false},
        {S::kArrival, 10000, false},
        {S::kArrival, 12000, false},
        {S::kArrival, 14000, false},
        {S::kArrival, 16000, false},
        {S::kArrival, 18000, false},
        {S::kArrival, 20000, false},
        {S::kArrival, 22000, false},
        {S::kArrival, 24000, false},
        {S::kArrival, 26000, false},
        {S::kArrival, 28000, false},
        {S::kArrival, 30000, false},
        {S::kArrival, 32000, true}}},
      {"an arrival long after a sign-on with nobody online",
       {{S::kSignOn, 0, false}, {S::kArrival, 60000, true}}},
      {"after the session ends, nothing",
       {{S::kSignOn, 0, false},
        {S::kArrival, 9000, true},
        {S::kSignOff, 9500, false},
        {S::kArrival, 20000, false}}},
      {"each sign-on has its burst",
       {{S::kSignOn, 0, false},
        {S::kArrival, 9000, true},
        {S::kSignOn, 10000, false},
        {S::kArrival, 10500, false},
        {S::kArrival, 20000, true}}},
      {"a clock that went back",
       {{S::kSignOn, 5000, false}, {S::kArrival, 4000, false}, {S::kArrival, 9000, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rule for each case, since every answer depends on the steps before it: 4200 is silent
    // only because the arrival at 1200 prolonged the burst that began at 1000.
    ArrivalRule rule;
    for (const Step& s : c.steps) {
      if (s.what == S::kSignOn) rule.SignedOn(s.time);
      if (s.what == S::kSignOff) rule.SignedOff();
      if (s.what == S::kArrival) {
        // Asked once per arrival, silent ones too, because the arrival itself moves the start of
        // the pause.
        EXPECT_EQ(rule.Announce(s.time), s.announced) << "at " << s.time;
      }
    }
  }
}

}  // namespace
