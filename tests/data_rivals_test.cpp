// The daily road's date, seed and results, and the missions' personal records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "data/CivilDate.h"
#include "data/Rivals.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "app/CommandLine.h"
#include "app/DailyRace.h"

namespace kestrio {
namespace {

// Runs the test in a fixed zone far from UTC (a POSIX rule, no zone files needed).
class LocalZone {
 public:
  // Keeps the old TZ for the destructor to put back. It is copied into a string because the
  // pointer from getenv may stop being valid once setenv runs.
  explicit LocalZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    // Tells an unset TZ from one that was set but empty: old_ is empty in both cases, and the
    // destructor must restore them differently.
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", tz, 1);
    // The C library keeps its own copy of the zone rules, so it has to read TZ again after each
    // change.
    tzset();
  }
  ~LocalZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

// Builds a UTC time without the C library's zone handling. DayNumber counts from 1970-01-01, so
// 2027-01-02 11:05 is 20820 days of 86400 s plus 39900 s.
std::time_t Utc(int y, int mo, int d, int h, int mi) {
  return static_cast<std::time_t>(CivilDate{y, mo, d}.DayNumber() * 86400 + h * 3600 + mi * 60);
}

TEST(DailyRoad, TheSeedFollowsTheLocalDateAndNotTheClockTime) {
  // A POSIX rule states what to add to local time to reach UTC, so the minus sign means a zone
  // east of Greenwich.
  const LocalZone zone("UTC-13");  // thirteen hours ahead of UTC
  // 11:05 UTC on the 2nd is already 00:05 on the 3rd here; 10:55 UTC on the 3rd is 23:55 on the 3rd.
  const std::time_t earlyOnThe3rd = Utc(2027, 1, 2, 11, 5), lateOnThe3rd = Utc(2027, 1, 3, 10, 55);
  // Only ten minutes after lateOnThe3rd, so the pair straddles local midnight.
  const std::time_t earlyOnThe4th = Utc(2027, 1, 3, 11, 5);
  EXPECT_EQ(LocalDate(earlyOnThe3rd), (CivilDate{2027, 1, 3}));
  EXPECT_EQ(LocalDate(lateOnThe3rd), (CivilDate{2027, 1, 3}));
  EXPECT_EQ(LocalDate(earlyOnThe4th), (CivilDate{2027, 1, 4}));

  // Parses the arguments, then lets ResolveDaily set the seed for the local date of that moment.
  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  auto seedAt = [](std::time_t when, std::vector<std::string> args) {
    ParseResult p = ParseCommandLine(args);
    EXPECT_TRUE(p.error.empty()) << p.error;
    ResolveDaily(p.options, LocalDate(when));
    EXPECT_TRUE(p.options.endless);
    return p.options.seed;
  };
  const uint64_t third = seedAt(earlyOnThe3rd, {"--daily"});
  EXPECT_EQ(seedAt(lateOnThe3rd, {"--daily"}), third) << "the whole local day rides one road";
  EXPECT_NE(seedAt(earlyOnThe4th, {"--daily"}), third);
  EXPECT_EQ(seedAt(earlyOnThe4th, {"--daily", "--date", "2027-01-03"}), third) << "--date picks the day, not the clock";
  EXPECT_EQ(third, DailySeed({2027, 1, 3})) << "the same for every player on that date";
  // Neighbouring days, months and years are different roads.
  EXPECT_NE(DailySeed({2027, 1, 4}), DailySeed({2027, 1, 3}));
  EXPECT_NE(DailySeed({2027, 2, 3}), DailySeed({2027, 1, 3}));
  EXPECT_NE(DailySeed({2028, 1, 3}), DailySeed({2027, 1, 3}));

  // Other runs keep their own seed.
  ParseResult plain = ParseCommandLine({"--endless", "--seed", "5"});
  // Without --daily, ResolveDaily must leave the chosen seed alone.
  ResolveDaily(plain.options, LocalDate(earlyOnThe3rd));
  EXPECT_EQ(plain.options.seed, 5u);
}

TEST(DailyRoad, TheCommandLineTakesOnlyRealDates) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{"--daily", "--date", "2028-02-29"}, ""},
      {{"--daily", "--date=2027-12-31"}, ""},
      {{"--daily", "--endless"}, ""},
      {{"--daily", "--date", "2027-02-29"}, "needs a real date"},
      {{"--daily", "--date", "2027-13-01"}, "needs a real date"},
      {{"--daily", "--date", "2027-1-3"}, "needs a real date"},
      {{"--daily", "--date", "03/01/2027"}, "needs a real date"},
      {{"--daily", "--date", "2027-01-03x"}, "needs a real date"},
      {{"--daily", "--date", "0000-01-01"}, "needs a real date"},
      {{"--daily", "--date"}, "needs a value"},
      {{"--date", "2027-01-03"}, "give --daily too"},
      {{"--daily", "--race", "2"}, "cannot be used together"},
      {{"--daily", "--seed", "3"}, "--seed cannot choose another"},
      {{"--daily=yes"}, "takes no value"},
  };
  for (const Case& c : cases) {
    const ParseResult p = ParseCommandLine(c.args);
    SCOPED_TRACE(c.args.back());
    // Accepted cases need their own branch: an empty string is found in any message, so the search
    // below would pass even on an error.
    if (*c.error == '\0') {
      EXPECT_EQ(p.error, "");
    } else {
      EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
    }
  }
}

TEST(DailyRoad, TheDaysBestIsKeptWhicheverWayTheNextRideGoes) {
  const CivilDate today{2027, 1, 3};
  DailyResults r;
  struct Ride {
    int score;
    float km;
    bool better;
    int best;
    float bestKm;
  };
  // The rides run in this order on one DailyResults, so each row's best depends on the rows before
  // it.
  const Ride rides[] = {
      {1000, 1.5f, true, 1000, 1.5f},   // the first ride is the day's best
      {800, 2.0f, false, 1000, 1.5f},   // worse: counted, the best stays with its own distance
      {1200, 1.8f, true, 1200, 1.8f},   // better: replaces score and distance
      {1200, 3.0f, false, 1200, 1.8f},  // a tie is not a new best
      {0, 0.0f, false, 1200, 1.8f},
  };
  int n = 0;
  for (const Ride& ride : rides) {
    // Raised before the checks, n both labels the ride and is the number of runs expected after
    // it, worse and tied rides included.
    SCOPED_TRACE(++n);
    EXPECT_EQ(AddDailyRun(r, today, today, ride.score, ride.km), ride.better);
    ASSERT_EQ(r.days.size(), 1u);
    EXPECT_EQ(r.days[0].date, "2027-01-03");
    EXPECT_EQ(r.days[0].score, ride.best);
    EXPECT_FLOAT_EQ(r.days[0].distance, ride.bestKm);
    EXPECT_EQ(r.days[0].runs, n);
  }
  // Another day has a best of its own, even when it is lower.
  EXPECT_TRUE(AddDailyRun(r, {2027, 1, 2}, today, 300, 0.4f));
  ASSERT_EQ(r.days.size(), 2u);
  EXPECT_EQ(r.days[0].score, 1200);
  EXPECT_EQ(r.days[1].date, "2027-01-02");
  EXPECT_EQ(r.days[1].score, 300);
}

TEST(DailyRoad, OnlyTheLastThirtyDaysAreKeptNewestFirst) {
  DailyResults r;
  const int64_t first = CivilDate{2026, 12, 1}.DayNumber();
  for (int i = 0; i < 45; ++i) {
    const CivilDate day = CivilDate::FromDayNumber(first + i);
    // Each day is ridden as today, so the window moves along with i. After 45 days it holds i = 15
    // to 44, that is 2026-12-16 to 2027-01-14.
    AddDailyRun(r, day, day, 100 + i, 1.0f);
  }
  ASSERT_EQ(r.days.size(), 30u);
  EXPECT_EQ(r.days.front().date, CivilDate::FromDayNumber(first + 44).ToString());
  EXPECT_EQ(r.days.back().date, CivilDate::FromDayNumber(first + 15).ToString());
  // With four-digit years and padded fields, dates sort as text just as they do as days. The
  // strict comparison also rules out a day listed twice.
  for (std::size_t i = 1; i < r.days.size(); ++i) EXPECT_GT(r.days[i - 1].date, r.days[i].date);

  // A ride of a road from before the window is ridden but not kept, and keeps nothing else from being kept.
  const CivilDate today = CivilDate::FromDayNumber(first + 44);
  EXPECT_FALSE(AddDailyRun(r, {2026, 6, 1}, today, 5000, 9.0f));
  EXPECT_EQ(r.days.size(), 30u);
  EXPECT_EQ(r.days.front().date, today.ToString());
}

TEST(DailyRoad, DatesReadAndCountAcrossMonthsAndLeapYears) {
  EXPECT_EQ(CivilDate({1970, 1, 1}).DayNumber(), 0);
  // 2000 is a leap year because 400 divides it, so the 29th lies between; 1900 is divisible by 100
  // but not by 400 and has no 29th.
  EXPECT_EQ(CivilDate({2000, 3, 1}).DayNumber() - CivilDate({2000, 2, 28}).DayNumber(), 2);
  EXPECT_EQ(CivilDate({1900, 3, 1}).DayNumber() - CivilDate({1900, 2, 28}).DayNumber(), 1);
  // Goes from day number to date and back, from about 2190 years before 1970 to past the year
  // 10000, so negative day numbers are covered too.
  for (int64_t d = -800000; d < 2950000; d += 997)
    ASSERT_EQ(CivilDate::FromDayNumber(d).DayNumber(), d) << d;
  EXPECT_EQ(ParseCivilDate("2024-02-29"), (CivilDate{2024, 2, 29}));
  EXPECT_FALSE(ParseCivilDate("2100-02-29"));
  EXPECT_EQ(CivilDate({2027, 1, 3}).ToString(), "2027-01-03");
}

TEST(PersonalRecords, TheFasterTimeAndTheHigherScoreAreKeptEachWithItsDate) {
  PersonalRecords r;
  const CivilDate d1{2027, 1, 1}, d2{2027, 1, 2}, d3{2027, 1, 3}, d4{2027, 1, 4};
  // The result is true when either the time or the score improves, so the next two finishes count
  // although each is worse in the other value.
  EXPECT_TRUE(AddMissionFinish(r, 4, 80.0f, 900, d1));
  EXPECT_TRUE(AddMissionFinish(r, 4, 70.0f, 500, d2));   // faster, lower score
  EXPECT_TRUE(AddMissionFinish(r, 4, 95.0f, 1400, d3));  // slower, higher score
  EXPECT_FALSE(AddMissionFinish(r, 4, 75.0f, 1000, d4)); // neither
  EXPECT_TRUE(AddMissionFinish(r, 1, 50.0f, 200, d4));
  ASSERT_EQ(r.missions.size(), 2u);
  EXPECT_EQ(r.missions[0].mission, 1) << "listed in career order";
  const MissionRecord& m = r.missions[1];
  EXPECT_FLOAT_EQ(m.bestTime, 70.0f);
  EXPECT_EQ(m.timeDate, "2027-01-02");
  EXPECT_EQ(m.bestScore, 1400);
  EXPECT_EQ(m.scoreDate, "2027-01-03");
  const std::string lines = RecordLines(r);
  // Missions are stored from 0 and shown from 1, so 1 and 4 read as 2 and 5; 70 s reads as 1:10.0.
  EXPECT_EQ(lines, "2  0:50.0 2027-01-04  200 2027-01-04\n5  1:10.0 2027-01-02  1400 2027-01-03");
}

TEST(PersonalRecords, ASaveFromBeforeThemReadsAsItWasAndABrokenValueIsSetAside) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  store->SetString("save", R"({"level": 3, "reward": 120})");
  store->Save();
  EXPECT_TRUE(Rivals::LoadDaily(*store).days.empty());
  EXPECT_TRUE(Rivals::LoadRecords(*store).missions.empty());
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"save"})) << "reading writes nothing";

  DailyResults daily;
  AddDailyRun(daily, {2027, 1, 3}, {2027, 1, 3}, 700, 1.2f);
  Rivals::StoreDaily(*store, daily);
  PersonalRecords records;
  AddMissionFinish(records, 0, 42.5f, 310, {2027, 1, 3});
  Rivals::StoreRecords(*store, records);
  store->Save();
  EXPECT_EQ(*store->GetString("save"), R"({"level": 3, "reward": 120})") << "the profile itself is untouched";
  EXPECT_EQ(Rivals::LoadDaily(*store).days.at(0).score, 700);
  EXPECT_FLOAT_EQ(Rivals::LoadRecords(*store).missions.at(0).bestTime, 42.5f);

  // Well-formed JSON, but days is a number and not a list. Loading then gives empty results and
  // keeps a value under a key that starts with daily.corrupt-.
  store->SetString(Rivals::kDailyKey, R"({"days": 3})");
  EXPECT_TRUE(Rivals::LoadDaily(*store).days.empty());
  EXPECT_FALSE(store->KeysWithPrefix("daily.corrupt-").empty()) << "the bad value is kept aside, not lost";
  log::SetStderr(true);
}

}  // namespace
}  // namespace kestrio
