// The analytics manager on the local service: the events a race sends, the
// consent and settings switch that decide whether anything is kept, and the
// event log the service appends to in the data folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <thread>
#include <memory>

#include "data/PPSaveData.h"
#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "scenes/KeptManager.h"
#include "scenes/PersistentObjects.h"
#include "support/GameStart.h"
#include "support/RaceFixture.h"
#include "support/ServicesSupport.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using GS = Enums::GameState;

// The persistent managers and the analytics manager over a store and a data folder.
struct AnalyticsRun {
  // The engine is made in the constructor body, once the config is filled. It is given only a raw
  // pointer to the store, so each test declares its store before the run and the store is
  // destroyed after it.
  std::unique_ptr<Engine> engine;
  AnalyticsRun(KeyValueStore& store, const std::string& dataDir, bool analyticsSwitch = true) {
    EngineConfig config;
    config.dataDir = dataDir;
    engine = std::make_unique<Engine>(config);
    engine->SetStore(&store);
    CreateBaseManager(*engine, test::ShippedCatalogue(2, 4));
    engine->Step(1.0f / 60);
    // The switch is set while the analytics manager does not exist yet, so the manager's first
    // frame already runs under the value the test asked for. SettingsManager is there to write to
    // because CreateBaseManager and one step came before.
    SettingsManager::Instance()->prefs.analytics = analyticsSwitch;
    EnsureKeptManager<AnalyticsManager>(*engine, "AnalyticsManager");
    engine->Step(1.0f / 60);
  }
  // Quit runs while the engine is still whole; the unique_ptr destroys it afterwards. Tests that
  // read the log file rely on the end of the run's scope to finish this first.
  ~AnalyticsRun() { engine->Quit(); }
  AnalyticsManager& analytics() { return *AnalyticsManager::Instance(); }
};

TEST(Analytics, LevelEventsNameTheLevelInPlainDecimal) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  // Consent has to be in the store for the events to be kept, so it is written before the run is
  // built on that store.
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  AnalyticsRun run(*store, "");
  run.analytics().LevelStarted(12);
  run.analytics().LevelCompleted(4);
  run.analytics().LevelFailed(100);
  // A retry is given the level's name rather than its number, which is why its parameters hold
  // level_name alone.
  run.analytics().LevelRetry("level_7");
  run.analytics().EventsLog("menu_opened");
  const auto rows = test::AnalyticsRows();
  // The size is asserted, not just expected, because the lines below index up to rows[4].
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].name, AnalyticsService::kEventLevelStart);
  // The number appears twice: 12 gives the JSON number 12 and the name level_12. The 100 further
  // down checks three digits in the same way, with no padding or grouping.
  EXPECT_EQ(rows[0].parameters, R"({"level":12,"level_name":"level_12"})");
  EXPECT_EQ(rows[1].name, "level_complete");
  EXPECT_EQ(rows[1].parameters, R"({"level":4,"level_name":"level_4"})");
  EXPECT_EQ(rows[2].name, "level_fail");
  EXPECT_EQ(rows[2].parameters, R"({"level":100,"level_name":"level_100"})");
  EXPECT_EQ(rows[3].name, "level_retry");
  EXPECT_EQ(rows[3].parameters, R"({"level_name":"level_7"})");
  EXPECT_EQ(rows[4].name, "menu_opened");
  EXPECT_EQ(rows[4].parameters, "{}");
  EXPECT_TRUE(run.analytics().analyticsInitialized);
  // The test never sets these two user values, so they must come from the manager's own start.
  EXPECT_EQ(run.analytics().service()->UserValue("user_id"), "user_510");
  EXPECT_EQ(run.analytics().service()->UserValue(AnalyticsService::kUserPropertySignUpMethod), "Test");
}

TEST(Analytics, EachRaceSceneLogsOneStartAndAnEndlessFailureIsNeverALevelFailure) {
  log::SetStderr(false);
  test::RaceFixture race(2, 6);
  PPSaveData::setPrivacyPolicyStatus(race.store(), true);
  // Races count from zero here and events from one: StartRace(1) is logged as level 2, and
  // StartRace(2) below as level 3.
  race.StartRace(1);
  race.Seconds(0.5);
  race.gm().GameOver(GS::Completed);
  // The true asks for an endless race. Its events carry no level, so the row of its failure has
  // empty parameters.
  race.StartRace(0, true);
  race.Seconds(0.5);
  // Continue must add no row of its own. The Failed that follows gives the single endless_fail,
  // and a row for the offer would make seven names instead of six.
  race.gm().GameOver(GS::Continue);  // the continue offer, declined
  race.gm().GameOver(GS::Failed);
  race.StartRace(2);
  race.gm().GameOver(GS::Failed);
  const auto rows = test::AnalyticsRows();
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.name);
  // The whole list is compared at once, so an extra event, a missing one or a changed order all
  // show. Three races give six names, a start and an end for each.
  EXPECT_EQ(names, (std::vector<std::string>{"level_start", "level_complete", "endless_start", "endless_fail",
                                             "level_start", "level_fail"}));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].parameters, R"({"level":2,"level_name":"level_2"})");
  EXPECT_EQ(rows[3].parameters, "{}");
  EXPECT_EQ(rows[5].parameters, R"({"level":3,"level_name":"level_3"})");
}

TEST(Analytics, NothingIsKeptWithoutConsentOrWithTheSettingsSwitchOff) {
  log::SetStderr(false);
  struct Case {
    bool consent, switchOn;
    // How many of the two events sent below are expected to be kept.
    std::size_t rows;
  };
  // All four combinations are tried. One missing permission is enough for zero rows; only consent
  // together with the switch keeps both events.
  for (const Case c : {Case{false, true, 0}, Case{true, false, 0}, Case{false, false, 0}, Case{true, true, 2}}) {
    SCOPED_TRACE(testing::Message() << "consent " << c.consent << ", switch " << c.switchOn);
    auto store = KeyValueStore::Open(":memory:");
    PPSaveData::setPrivacyPolicyStatus(*store, c.consent);
    // Store and run are made anew in each pass and destroyed at its end, so rows of one case
    // cannot be counted in the next and Instance() refers to the current run.
    AnalyticsRun run(*store, "", c.switchOn);
    run.analytics().EndlessStarted();
    run.analytics().LevelStarted(1);
    EXPECT_EQ(test::AnalyticsRows().size(), c.rows);
    // The user id follows the same rule as the events: it is empty exactly in the cases where no
    // row is kept.
    EXPECT_EQ(run.analytics().service()->UserValue("user_id").empty(), c.rows == 0);
  }
  // Switched off during the run: what came before stays, nothing after is kept.
  auto store = KeyValueStore::Open(":memory:");
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  AnalyticsRun run(*store, "");
  run.analytics().LevelStarted(1);
  ASSERT_EQ(test::AnalyticsRows().size(), 1u);
  SettingsManager::Instance()->prefs.analytics = false;
  // The test changes the preference directly, so it then tells the manager to take it up before
  // the next event is sent.
  run.analytics().RefreshCollection();
  run.analytics().LevelFailed(1);
  // The level_start from before the switch is still there and the level_fail sent after it is
  // missing, so switching off neither deletes old rows nor keeps new ones.
  EXPECT_EQ(test::AnalyticsNames(), std::vector<std::string>{"level_start"});
}

TEST(Analytics, TheLogInTheDataFolderGrowsAcrossLaunches) {
  log::SetStderr(false);
  test::TempDir dir;
  auto store = KeyValueStore::Open(":memory:");
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  {
    // The inner scope ends the first launch completely before the second opens the same folder.
    // The store outlives both, so the consent given once holds for the two of them.
    AnalyticsRun first(*store, dir.path());
    first.analytics().LevelStarted(1);  // handed over before the check has answered: kept until it does
    first.analytics().LevelFailed(1);
  }
  {
    AnalyticsRun second(*store, dir.path());
    // This run takes one more frame before its event than the first did, so the two launches hand
    // over events at different moments of the start.
    second.engine->Step(1.0f / 60);
    second.analytics().EndlessStarted();
  }
  // The rows are read from the file after both runs are gone, so they show what was really written
  // and not what a service still held in memory.
  const auto rows = ReadAnalyticsLog(dir.File(AnalyticsService::kFileName));
  // Two events from the first launch and one from the second. A single row would mean that the
  // second launch had replaced the log instead of adding to it.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "level_start");
  EXPECT_EQ(rows[1].name, "level_fail");
  EXPECT_EQ(rows[2].name, "endless_start");
  for (const auto& r : rows) {
    // The length fits a UTC time with milliseconds: 10 characters of date, the T at index 10, 12
    // of time and the final Z make 24. It is asserted first because the next line reads index 10.
    ASSERT_EQ(r.time.size(), 24u) << r.time;
    EXPECT_EQ(r.time[10], 'T');
    EXPECT_EQ(r.time.back(), 'Z');
  }
  // Times of one fixed width, largest unit first, compare as text in the order they happened.
  // Equality is allowed because the launches may fall in the same millisecond.
  EXPECT_LE(rows[0].time, rows[2].time);
}

TEST(Analytics, TheCheckAnswersOnTheMainThreadInALaterFrame) {
  log::SetStderr(false);
  Engine engine;
  AnalyticsService& service = engine.CreateObject("Service").AddComponent<AnalyticsService>();
  // A default id stands for no thread, so the comparison at the end cannot pass unless the
  // callback has run.
  std::thread::id answeredOn;
  // The pending value doubles as the mark for "not answered yet", which the wait loop tests.
  AnalyticsStatus answer = AnalyticsStatus::UnavailablePending;
  service.CheckAndFixDependenciesAsync([&](AnalyticsStatus s) {
    answeredOn = std::this_thread::get_id();
    answer = s;
  });
  EXPECT_EQ(answer, AnalyticsStatus::UnavailablePending) << "never inside the request";
  // The sleep gives the check real time to finish and the step gives the engine a frame to deliver
  // the answer. The limit of 600 rounds turns an answer that never comes into a failed test
  // instead of a hang.
  for (int i = 0; i < 600 && answer == AnalyticsStatus::UnavailablePending; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.Step(1.0f / 60);
  }
  EXPECT_EQ(answer, AnalyticsStatus::Available);
  // This thread is the one calling Step, so equal ids show that the answer was delivered from the
  // frame and not from a worker.
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  engine.Quit();
}

TEST(Analytics, AnUnusableLogIsOnlyReportedAndTheGameRunsOn) {
  // Capturing starts before the run is built, since the report may already be written while the
  // managers start.
  log::CaptureForTests(true);
  test::TempDir dir;
  auto store = KeyValueStore::Open(":memory:");
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  // The folder is named but never created, so no database file can be opened inside it.
  AnalyticsRun run(*store, dir.File("no such folder"));
  run.analytics().LevelStarted(3);
  EXPECT_TRUE(test::AnalyticsRows().empty());
  EXPECT_EQ(run.analytics().dependencyStatus, AnalyticsStatus::UnavailableNoStorage);
  EXPECT_FALSE(run.analytics().analyticsInitialized);
  // One more event after the failure checks that callers may go on sending without asking whether
  // the log works.
  run.analytics().LevelCompleted(3);
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("analytics dependencies: UnavailableNoStorage"), std::string::npos) << logged;
}

// A log that cannot be used is set aside whole and a fresh one started, as
// the save is: the service is not off for good.
TEST(Analytics, ADamagedLogIsSetAsideAndStartedAfresh) {
  log::SetStderr(false);
  // Each entry pairs a name for the trace with a function that puts a damaged file at the given
  // path before the service opens it.
  for (const auto& [name, damage] : test::DamagedServiceFiles()) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    const std::string path = dir.File(AnalyticsService::kFileName);
    damage(path);
    log::CaptureForTests(true);
    {
      // The engine lives in its own scope so that the service is gone before the files are counted
      // and the log is read again.
      Engine engine;
      AnalyticsService& service = engine.CreateObject("Service").AddComponent<AnalyticsService>();
      // The path is set before the check is requested, because the check is what finds out whether
      // that file can be used.
      service.databasePath = path;
      AnalyticsStatus answer = AnalyticsStatus::UnavailablePending;
      service.CheckAndFixDependenciesAsync([&answer](AnalyticsStatus s) { answer = s; });
      // The service stands alone here, with no manager to apply consent and settings, so
      // collection is switched on by hand.
      service.SetAnalyticsCollectionEnabled(true);
      service.LogEvent("level_start");
      // No frame is stepped in this test, so the request for the events has to settle the check as
      // well: the answer is expected right after it.
      EXPECT_EQ(service.Events().size(), 1u);
      EXPECT_EQ(answer, AnalyticsStatus::Available);
      engine.Quit();
    }
    const std::string logged = log::TakeCaptured();
    log::CaptureForTests(false);
    EXPECT_NE(logged.find("and started afresh"), std::string::npos) << logged;
    EXPECT_EQ(test::FilesStartingWith(dir.path(), "analytics.db.corrupt-"), 1);
    // The original path now holds a fresh log with just the one event, while the damaged file lies
    // beside it under its new name.
    EXPECT_EQ(ReadAnalyticsLog(path).size(), 1u);
  }
}

// Another program holding the log's write lock costs the events of that
// while, said once, and never a wait per event that the quit would add up.
TEST(Analytics, ALockedLogDropsEventsWithOneWarning) {
  test::TempDir dir;
  const std::string path = dir.File(AnalyticsService::kFileName);
  Engine engine;
  AnalyticsService& service = engine.CreateObject("Service").AddComponent<AnalyticsService>();
  service.databasePath = path;
  service.CheckAndFixDependenciesAsync([](AnalyticsStatus) {});
  service.SetAnalyticsCollectionEnabled(true);
  service.LogEvent("before");
  // One event written before the lock shows that the log works, so later losses can only come from
  // the lock.
  ASSERT_EQ(service.Events().size(), 1u);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the
  // service cannot write until the COMMIT below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  log::CaptureForTests(true);
  for (const char* name : {"held 1", "held 2", "held 3"}) {
    service.LogEvent(name);
    service.Events();  // each its own write
  }
  // Taken before the lock is released, so the line count covers just the three blocked writes.
  const std::string logged = log::TakeCaptured();
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  service.LogEvent("after");
  const auto rows = service.Events();
  log::TakeCaptured();
  log::CaptureForTests(false);
  // Only "before" and "after" remain. The three held events are lost, not saved up and written
  // once the lock is free.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].name, "after");
  std::size_t lines = 0;
  // Counts line ends. The ++at steps past the one just found; without it find would return the
  // same position forever.
  for (std::size_t at = 0; (at = logged.find('\n', at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 1u) << logged;
  EXPECT_NE(logged.find("dropped events"), std::string::npos) << logged;
  engine.Quit();
}

TEST(Analytics, HeadlessRacesOnAConsentingProfileLeaveTheirEventsInOrder) {
  test::TempDir dir, refused;
  {
    // The store is saved and closed in this scope before the game, a separate process, opens the
    // same folder.
    auto store = KeyValueStore::Open(dir.File("kestrio.db"));
    ASSERT_NE(store, nullptr);
    PPSaveData::setPrivacyPolicyStatus(*store, true);
    store->Save();
  }
  // Both folders go through the same two launches. They differ only in the stored consent, which
  // the second one lacks.
  for (const test::TempDir* d : {&dir, &refused}) {
    const std::string game = std::string(KESTRIO_BINARY) + " --headless --autopilot --data-dir " + d->path();
    std::string out;
    ASSERT_EQ(test::RunCommand(game + " --race 1 2>/dev/null", &out), 0);
    ASSERT_NE(out.find("\"outcome\":\"Completed\""), std::string::npos) << out;
    // Cleared so that the endless run is judged by its own output alone.
    out.clear();
    ASSERT_EQ(test::RunCommand(game + " --endless 2>/dev/null", &out), 0);
    ASSERT_NE(out.find("\"outcome\":\"Failed\""), std::string::npos) << out;
  }
  const auto rows = ReadAnalyticsLog(dir.File(AnalyticsService::kFileName));
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"level_start", "level_complete", "endless_start", "endless_fail"}));
  ASSERT_EQ(rows.size(), 4u);
  // The command line counts races from one: --race 1 is logged as level 1, unlike StartRace(1) in
  // the fixture, which is logged as level 2.
  EXPECT_EQ(rows[0].parameters, R"({"level":1,"level_name":"level_1"})");
  EXPECT_EQ(rows[1].parameters, R"({"level":1,"level_name":"level_1"})");
  EXPECT_TRUE(ReadAnalyticsLog(refused.File(AnalyticsService::kFileName)).empty()) << "no consent, nothing kept";
}

}  // namespace
}  // namespace kestrio
