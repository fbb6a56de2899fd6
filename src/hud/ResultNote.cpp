/*
 * Words the line under the result badge from plain numbers, keeping no state of its own.
 * FailReason joins a cause to what was still lacking for the mission type, and EndlessNote
 * compares a score with the saved best.
 */
#include "hud/ResultNote.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrio {

namespace {

using MT = Enums::MissionType;

// Rounded up to a tenth, so a few metres short never reads "0.0 km".
std::string KmShort(double metres) {
  // 250 m gives 2.5 tenths, rounded up to 0.3 km; 0 or less still gives 0.1. The tiny subtraction
  // keeps float noise from pushing an exact tenth up one.
  const double tenths = std::max(1.0, std::ceil(std::max(0.0, metres) / 100.0 - 1e-9));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f km short", tenths / 10.0);
  return buf;
}

std::string NearMissesShort(int missing) {
  missing = std::max(1, missing);
  return std::to_string(missing) + (missing == 1 ? " near miss short" : " near misses short");
}

}  // namespace

std::string FailReason(const LostRace& r) {
  const bool timeUp = r.timeLeft < 0 && r.type != MT::DistanceOvertake;
  const bool roadUp = r.type == MT::DistanceOvertake && r.z > r.targetDistance;
  const std::string cause = timeUp ? "Time ran out" : roadUp ? "Distance used up" : "Crashed";
  switch (r.type) {
    case MT::Ride: return cause + ", " + KmShort(r.targetDistance - r.z);
    case MT::Checkpoint:
      return cause + ", " + KmShort(r.targetDistance - r.z) + " of checkpoint " + std::to_string(r.checkpoint + 1);
    case MT::Overtake:
    case MT::DistanceOvertake: return cause + ", " + NearMissesShort(r.targetOvertake - r.overtakes);
    case MT::Combo:
      return cause + ", best combo x" + std::to_string(r.bestCombo) + " of x" + std::to_string(r.targetCombo);
    default: return cause;
  }
}

std::string EndlessNote(int score, int savedBest) {
  // A tie is no record: 1200 against 1200 reads BEST 1200.
  if (score > savedBest) return "NEW BEST!";
  return "BEST " + std::to_string(savedBest);
}

}  // namespace kestrio
