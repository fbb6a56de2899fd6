/*
 * Formats a race as a single line of JSON and can cut the run's duration out of such a line again.
 * The two functions depend on each other: the cut searches for the exact key text that the format
 * string writes, so renaming or moving that field means changing both.
 */
#include "flow/RaceSummary.h"

#include <cstdio>

#include "platform/Text.h"

namespace kestrio {

namespace {
double R2(double v) { return RoundHalfEven(v, 2); }
}  // namespace

const char* MissionTypeName(Enums::MissionType t) {
  switch (t) {
    case Enums::MissionType::Ride: return "Ride";
    case Enums::MissionType::Checkpoint: return "Checkpoint";
    case Enums::MissionType::Overtake: return "Overtake";
    case Enums::MissionType::DistanceOvertake: return "DistanceOvertake";
    case Enums::MissionType::Combo: return "Combo";
    case Enums::MissionType::Endless: return "Endless";
  }
  return "Unknown";
}

std::string FormatRaceSummary(const RaceSummary& s) {
  char line[512];
  // The outcome goes in unescaped, so it must be a non-null string without quotes or backslashes.
  std::snprintf(line, sizeof line,
                "{\"outcome\":\"%s\",\"mission\":%d,\"type\":\"%s\",\"distance_km\":%.2f,\"seconds\":%.2f,"
                "\"top_speed_kmh\":%.2f,\"near_misses\":%d,\"best_combo\":%d,\"crashes\":%d,\"score\":%d,"
                "\"coins_collected\":%d,\"coins_paid\":%d,\"level\":%d,\"run_seconds\":%.4f}\n",
                s.outcome, s.mission, MissionTypeName(s.type), R2(s.distanceKm), R2(s.seconds), R2(s.topSpeedKmh),
                s.nearMisses, s.bestCombo, s.crashes, s.score, s.coinsCollected, s.coinsPaid, s.level, s.runSeconds);
  return line;
}

// For example, {"level":3,"run_seconds":1.2500} plus a newline keeps {"level":3 from before the
// comma, gains the closing brace, then loses the newline. A line without the key comes back
// unchanged.
std::string WithoutRunSeconds(std::string_view line) {
  constexpr std::string_view key = ",\"run_seconds\":";
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::string(line);
  const std::size_t end = line.find('}', at);
  std::string out(line.substr(0, at));
  if (end != std::string_view::npos) out += line.substr(end);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace kestrio
