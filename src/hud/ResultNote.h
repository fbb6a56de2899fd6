#pragma once
// The line under the result badge: why a mission was lost, or how an Endless
// run stands against the best.
#include <string>

#include "data/Enums.h"

namespace kestrio {

// Where the race stood when it was lost.
struct LostRace {
  Enums::MissionType type = Enums::MissionType::Ride;
  float timeLeft = 0;        // seconds on the clock (below 0: ran out)
  double z = 0;              // metres ridden
  float targetDistance = 0;  // metres: the finish, the next checkpoint or the distance limit
  int overtakes = 0, targetOvertake = 0;
  int bestCombo = 0, targetCombo = 0;
  int checkpoint = 0;        // 0-based: the one being ridden to
};

// "Time ran out, 0.4 km short", "Crashed, 3 near misses short", ...
std::string FailReason(const LostRace& race);

// "NEW BEST!" when the run beat the saved best, else the best to beat.
std::string EndlessNote(int score, int savedBest);

}  // namespace kestrio
