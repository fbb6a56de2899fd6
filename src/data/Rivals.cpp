/*
 * Turns a date into the daily road's seed, merges finished rides and missions into the kept
 * results, and formats both for display. The two Add functions change only the lists they are
 * given, so a caller loads, adds and then stores through Rivals. Rides are matched by their date
 * text and missions by index. The replaceable clock is shared by the whole process.
 */
#include "data/Rivals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace kestrio {

namespace {

// splitmix64's finaliser: neighbouring dates give unrelated roads.
uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Built on first use, so it is ready even for callers running during static initialisation. Empty
// means the system clock.
std::function<std::time_t()>& Clock() {
  static std::function<std::time_t()> clock;
  return clock;
}

}  // namespace

uint64_t DailySeed(CivilDate day) {
  // 2027-01-03 becomes 20270103, so different dates give different numbers, and Mix, being
  // reversible, keeps their seeds apart too.
  const auto ymd = static_cast<uint64_t>(day.year) * 10000 + static_cast<uint64_t>(day.month) * 100 +
                   static_cast<uint64_t>(day.day);
  return Mix(ymd ^ 0x6461696C79ull);  // "daily"
}

int DailyBest(const DailyResults& results, CivilDate day) {
  const std::string date = day.ToString();
  for (const DailyRun& r : results.days)
    if (r.date == date) return r.score;
  return 0;
}

bool AddDailyRun(DailyResults& results, CivilDate day, CivilDate today, int score, float distanceKm) {
  const std::string date = day.ToString();
  auto it = std::find_if(results.days.begin(), results.days.end(), [&](const DailyRun& r) { return r.date == date; });
  bool better = false;
  if (it == results.days.end()) {
    // The first ride counts as a rise whatever its score, even 0.
    results.days.push_back({date, score, distanceKm, 1});
    better = true;
  } else {
    ++it->runs;
    if (score > it->score) {
      it->score = score;
      it->distance = distanceKm;
      better = true;
    }
  }
  // Newest first, only the days of the last month; dates that do not read go too.
  const int64_t newest = today.DayNumber(), oldest = newest - (kDailyDaysKept - 1);
  // Both ends are kept: with today at 2027-01-30 the oldest day left is 2027-01-01.
  std::erase_if(results.days, [&](const DailyRun& r) {
    const auto d = ParseCivilDate(r.date);
    return !d || d->DayNumber() < oldest || d->DayNumber() > newest;
  });
  // Year-first dates with padded fields sort as text in calendar order.
  std::sort(results.days.begin(), results.days.end(), [](const DailyRun& a, const DailyRun& b) { return a.date > b.date; });
  // Looked up afresh, since the push, erase and sort may leave `it` invalid; a ride on a day just
  // dropped returns false even if it was that day's best.
  return better && std::any_of(results.days.begin(), results.days.end(), [&](const DailyRun& r) { return r.date == date; });
}

bool AddMissionFinish(PersonalRecords& records, int mission, float seconds, int score, CivilDate day) {
  const std::string date = day.ToString();
  auto it = std::find_if(records.missions.begin(), records.missions.end(),
                         [&](const MissionRecord& r) { return r.mission == mission; });
  if (it == records.missions.end()) {
    records.missions.push_back({mission, seconds, date, score, date});
    std::sort(records.missions.begin(), records.missions.end(),
              [](const MissionRecord& a, const MissionRecord& b) { return a.mission < b.mission; });
    return true;
  }
  // Time and score are judged apart and may come from different runs: against 83.5 s and 1520, a
  // finish of 85 s with 1600 changes only the score and its date.
  bool better = false;
  // A stored time of 0 or less never was a finish: any real one beats it.
  if (seconds < it->bestTime || it->bestTime <= 0) {
    it->bestTime = seconds;
    it->timeDate = date;
    better = true;
  }
  if (score > it->bestScore) {
    it->bestScore = score;
    it->scoreDate = date;
    better = true;
  }
  return better;
}

DailyResults Rivals::LoadDaily(KeyValueStore& store) {
  DailyResults r;
  if (!LoadRecord(store, kDailyKey, r)) r = {};
  return r;
}

PersonalRecords Rivals::LoadRecords(KeyValueStore& store) {
  PersonalRecords r;
  if (!LoadRecord(store, kRecordsKey, r)) r = {};
  return r;
}

void Rivals::StoreDaily(KeyValueStore& store, const DailyResults& results) { StoreRecord(store, kDailyKey, results); }

void Rivals::StoreRecords(KeyValueStore& store, const PersonalRecords& records) {
  StoreRecord(store, kRecordsKey, records);
}

std::time_t Rivals::Now() { return Clock() ? Clock()() : std::time(nullptr); }

void Rivals::SetClockForTests(std::function<std::time_t()> clock) { Clock() = std::move(clock); }

std::string DailyLines(const DailyResults& results) {
  if (results.days.empty()) return "No daily rides yet";
  std::string out;
  for (const DailyRun& r : results.days) out += r.date + "  " + std::to_string(r.score) + "\n";
  // Drops the last newline; the early return above guarantees there is one.
  out.pop_back();
  return out;
}

std::string RecordLines(const PersonalRecords& records) {
  if (records.missions.empty()) return "No missions finished yet";
  std::string out;
  char line[128];
  for (const MissionRecord& r : records.missions) {
    // Rounded to tenths before it is split, so 59.96 s gives 600 and prints 1:00.0, not 0:60.0;
    // 83.5 s gives 835 and prints 1:23.5.
    const int tenths = static_cast<int>(std::lround(static_cast<double>(r.bestTime) * 10.0));
    std::snprintf(line, sizeof line, "%d  %d:%02d.%d %s  %d %s\n", r.mission + 1, tenths / 600,
                  tenths / 10 % 60, tenths % 10, r.timeDate.c_str(), r.bestScore, r.scoreDate.c_str());
    out += line;
  }
  out.pop_back();
  return out;
}

}  // namespace kestrio
