#pragma once
// The one-line JSON summary of a race, as the headless run prints it and as
// a replay keeps it to check its re-ride against.
#include <string>
#include <string_view>

#include "data/Enums.h"

namespace kestrio {

struct RaceSummary {
  const char* outcome = "Running";
  int mission = 0;  // 1-based, 0 for Endless
  Enums::MissionType type = Enums::MissionType::Ride;
  double distanceKm = 0;
  double seconds = 0;
  double topSpeedKmh = 0;
  int nearMisses = 0, bestCombo = 0, crashes = 0, score = 0;
  int coinsCollected = 0, coinsPaid = 0, level = 0;
  double runSeconds = 0;
};

const char* MissionTypeName(Enums::MissionType t);
std::string FormatRaceSummary(const RaceSummary& s);  // with its newline
// The line without its "run_seconds" (how long the run took, which a re-ride does not repeat).
std::string WithoutRunSeconds(std::string_view line);

}  // namespace kestrio
