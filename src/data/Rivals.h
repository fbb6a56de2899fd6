#pragma once
// The player's rivals outside a race: the daily road's results and each
// mission's personal records. Both are kept under keys of their own beside
// the profile ("daily", "records"), so a save from before them reads as it
// did and simply has none yet.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "data/CivilDate.h"

namespace kestrio {

class KeyValueStore;

// ---- Daily road ----

constexpr int kDailyDaysKept = 30;

// The same road for everyone on that date: only the date goes in, never the time.
uint64_t DailySeed(CivilDate day);

struct DailyRun {
  std::string date;      // "2027-01-03"
  int score = 0;         // the day's best
  float distance = 0;    // km, of that best run
  int runs = 0;          // rides of that day's road

  template <class V>
  void Visit(V& v) {
    v("date", date);
    v("score", score);
    v("distance", distance);
    v("runs", runs);
  }
};

struct DailyResults {
  std::vector<DailyRun> days;  // newest first

  template <class V>
  void Visit(V& v) {
    v("days", days);
  }
};

// Adds one finished ride of `day`'s road; `today` is the local date now.
// A better score replaces the day's best, a worse one only counts as a ride.
// Days outside the 30 days up to today are dropped. True when the day's best rose.
bool AddDailyRun(DailyResults& results, CivilDate day, CivilDate today, int score, float distanceKm);
// The best score kept for `day`'s road; 0 before its first ride.
int DailyBest(const DailyResults& results, CivilDate day);

// ---- Personal records ----

struct MissionRecord {
  int mission = 0;        // 0-based career index
  float bestTime = 0;     // seconds, the fastest finish
  std::string timeDate;
  int bestScore = 0;
  std::string scoreDate;

  template <class V>
  void Visit(V& v) {
    v("mission", mission);
    v("bestTime", bestTime);
    v("timeDate", timeDate);
    v("bestScore", bestScore);
    v("scoreDate", scoreDate);
  }
};

struct PersonalRecords {
  std::vector<MissionRecord> missions;  // by mission index

  template <class V>
  void Visit(V& v) {
    v("missions", missions);
  }
};

// A finished (completed) mission: keeps the faster time and the higher
// score, each with the date it was set. True when either improved.
bool AddMissionFinish(PersonalRecords& records, int mission, float seconds, int score, CivilDate day);

// ---- In the store ----

struct Rivals {
  static constexpr const char* kDailyKey = "daily";
  static constexpr const char* kRecordsKey = "records";

  // Missing or unreadable keys give empty records (an unreadable one is kept aside by the store helper).
  static DailyResults LoadDaily(KeyValueStore& store);
  static PersonalRecords LoadRecords(KeyValueStore& store);
  // Write the key; the caller's batch or Save() commits it.
  static void StoreDaily(KeyValueStore& store, const DailyResults& results);
  static void StoreRecords(KeyValueStore& store, const PersonalRecords& records);

  // Seconds since the epoch; tests may replace the clock (empty restores it).
  static std::time_t Now();
  static void SetClockForTests(std::function<std::time_t()> clock);
  static CivilDate Today() { return LocalDate(Now()); }
};

// The stats popup's lists: one line a day ("2027-01-03  2458"), one line a
// mission ("3  1:23.5 2027-01-02  1520 2027-01-02": time and its date, score and its date).
std::string DailyLines(const DailyResults& results);
std::string RecordLines(const PersonalRecords& records);

}  // namespace kestrio
