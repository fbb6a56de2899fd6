// The reminder manager on the local notification service: the plan each
// launch rebuilds, the mission reminder a failed race leaves and the next race
// withdraws, due reminders, and `kestrio --notifications`.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/DesktopNotifier.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/NotificationService.h"
#include "scenes/KeptManager.h"
#include "scenes/PersistentObjects.h"
#include "support/GameStart.h"
#include "support/RaceFixture.h"
#include "support/ServicesSupport.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using GS = Enums::GameState;
using NM = NotificationManager;
// In seconds, the unit of the service's clock and of fireTime.
constexpr int64_t kDay = 24 * 3600;

// The service's clock, set by the test.
struct TestClock {
  int64_t now = 1'800'000'000;
  // The installed function reads now through this object, so a change to now moves the service's
  // time at once. The object must stay in place while installed and is declared before whatever
  // runs the service.
  TestClock() {
    NotificationService::SetClockForTests([this] { return now; });
  }
  // Removes the function before the now it reads is gone.
  ~TestClock() { NotificationService::SetClockForTests(nullptr); }
};

// One launch of the app over a data folder: the persistent managers and the reminder manager.
struct Launch {
  // New and empty for each launch, so whatever one launch passes to the next goes through the data
  // folder.
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
  std::unique_ptr<Engine> engine;
  explicit Launch(const std::string& dataDir) {
    EngineConfig config;
    config.dataDir = dataDir;
    engine = std::make_unique<Engine>(config);
    engine->SetStore(store.get());
    CreateBaseManager(*engine, test::ShippedCatalogue(2, 4));
    EnsureKeptManager<NotificationManager>(*engine, "NotificationManager");
    // The manager plans its reminders in this first step, so the plan can be read as soon as the
    // constructor returns.
    engine->Step(1.0f / 60);
  }
  ~Launch() { engine->Quit(); }
};

TEST(Notifications, EachLaunchRebuildsTheThreeComeBackRemindersFromItsOwnStart) {
  log::SetStderr(false);
  TestClock clock;
  test::TempDir dir;
  { Launch first(dir.path()); }
  clock.now += 5 * 3600;  // the second launch, the same day
  Launch second(dir.path());
  const auto plan = test::PendingReminders();
  // Three and not six: the second launch replaced the first one's reminders instead of adding to
  // them.
  ASSERT_EQ(plan.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan[i].channel, NM::kDefaultChannel);
    // Measured from the second start; reminders left from the first would be five hours early.
    EXPECT_EQ(plan[i].notification.fireTime, clock.now + NM::kComeBackDays[i] * kDay);
    EXPECT_EQ(plan[i].notification.text, NotificationManager::Instance()->notifications[i]);
    EXPECT_EQ(plan[i].notification.title, "Kestrio");
    EXPECT_EQ(plan[i].notification.smallIcon, "small_icon");
    EXPECT_EQ(plan[i].notification.largeIcon, "large_icon");
    EXPECT_EQ(plan[i].notification.style, NotificationStyle::BigText);
    EXPECT_FALSE(plan[i].shown);
  }
  EXPECT_EQ(plan[0].notification.text, "The streets are calling! Tap to start riding now!");
  const auto channels = NotificationManager::Instance()->service()->Channels();
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].id, "DefaultID");
  EXPECT_EQ(channels[0].name, "Login Reminder");
  EXPECT_EQ(channels[1].id, "MissionID");
  EXPECT_EQ(channels[1].name, "Mission Reminder");
  EXPECT_EQ(channels[1].description, "Generic notifications");
  EXPECT_EQ(channels[1].importance, NotificationImportance::High);
  // The plan is in the data folder, readable without starting the game.
  EXPECT_EQ(ReadNotificationPlan(dir.File(NotificationService::kFileName)).size(), 3u);
}

TEST(Notifications, AFailedRaceLeavesTheMissionReminderAndTheNextRaceWithdrawsIt) {
  log::SetStderr(false);
  TestClock clock;
  test::RaceFixture race(2, 6);
  // Missions count from 0 and the text counts from 1, so index 4 is announced as level 5.
  race.StartRace(4);
  race.gm().GameOver(GS::Continue);
  race.gm().GameOver(GS::Continue);  // the second offer is not made: failed
  ASSERT_EQ(race.gm().gameState, GS::Failed);
  auto mission = test::PendingReminders(NM::kMissionChannel);
  ASSERT_EQ(mission.size(), 1u);
  EXPECT_EQ(mission[0].notification.text, "Levels are made to be beaten!,Tap to try level 5 again!");
  EXPECT_EQ(mission[0].notification.fireTime, clock.now + 2 * 3600);
  EXPECT_EQ(mission[0].id, NotificationManager::Instance()->missionID);

  // The reminder is not yet due at this point, so it can only be gone because the new race
  // cancelled it.
  clock.now += 3600;  // within the two hours
  race.StartRace(4);
  EXPECT_TRUE(test::PendingReminders(NM::kMissionChannel).empty());
  EXPECT_EQ(test::PendingReminders(NM::kDefaultChannel).size(), 3u) << "the come-back reminders stay";
}

TEST(Notifications, AnEndlessFailureNamesTheCurrentCareerMission) {
  log::SetStderr(false);
  TestClock clock;
  test::RaceFixture race(2, 6);
  // Index 2, which the reminder calls level 3.
  race.missions().curMission = 2;
  race.StartRace(2, true);
  race.gm().GameOver(GS::Continue);
  race.gm().GameOver(GS::Failed);
  const auto mission = test::PendingReminders(NM::kMissionChannel);
  ASSERT_EQ(mission.size(), 1u);
  EXPECT_EQ(mission[0].notification.text, "Levels are made to be beaten!,Tap to try level 3 again!");
}

TEST(Notifications, ADueReminderIsShownOnceAndCancellingTakesItAway) {
  log::CaptureForTests(true);
  TestClock clock;
  test::TempDir dir;
  Launch app(dir.path());
  NotificationManager& manager = *NotificationManager::Instance();
  // The number goes into the text as given, with nothing added.
  manager.MissionNotification(7);
  NotificationService& service = *manager.service();
  // Two seconds of frames with the test's clock standing still: a reminder falls due by the
  // service's clock, not by engine time.
  for (int i = 0; i < 120; ++i) app.engine->Step(1.0f / 60);
  EXPECT_EQ(service.shownCount(), 0);
  clock.now += 2 * 3600;
  // Many frames pass while the reminder is due, yet it counts once. The come-back reminders are
  // still days away and add nothing.
  for (int i = 0; i < 120; ++i) app.engine->Step(1.0f / 60);
  EXPECT_EQ(service.shownCount(), 1);
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("due (no notification service): Kestrio: Levels are made to be beaten!,Tap to try level 7 again!"),
            std::string::npos)
      << logged;
  auto mission = test::PendingReminders(NM::kMissionChannel);
  ASSERT_EQ(mission.size(), 1u);
  // A shown reminder stays in the plan, marked as shown, until it is cancelled.
  EXPECT_TRUE(mission[0].shown);
  manager.CancelNotification();
  EXPECT_TRUE(test::PendingReminders(NM::kMissionChannel).empty());
  // Cancelling again, or an id never sent, changes nothing.
  manager.CancelNotification();
  service.CancelNotification(9999);
  EXPECT_EQ(test::PendingReminders().size(), 3u);
}

TEST(Notifications, AWindowedRunWithoutADesktopServiceOnlyLogsADueReminder) {
  log::CaptureForTests(true);
  TestClock clock;
  // A session bus that is not there, so no machine's real notification service is reached.
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = old ? old : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestrio-test-bus", 1);
  {
    EngineConfig config;
    config.headless = false;
    Engine engine(config);
    GameObject& o = engine.CreateObject("Service");
    NotificationService& service = o.AddComponent<NotificationService>();
    Notification n;
    n.title = "Kestrio";
    n.text = "due now";
    n.smallIcon = "small_icon";
    n.fireTime = clock.now - 1;
    const int id = service.SendNotification(n, "DefaultID");
    EXPECT_GT(id, 0);
    for (int i = 0; i < 70; ++i) engine.Step(1.0f / 60);
    EXPECT_EQ(service.shownCount(), 1);
    engine.Quit();
  }
  if (old) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("sent to the desktop: Kestrio: due now"), std::string::npos) << logged;
  EXPECT_NE(logged.find("desktop notifications: "), std::string::npos) << logged;
}

// The start's writes to the plan are handed to the service's own thread: a
// plan another program holds for a moment neither holds the start's frame
// nor loses the reminders, which are written once it lets go.
TEST(Notifications, TheStartsWritesToThePlanWaitOffTheFrame) {
  log::SetStderr(false);
  TestClock clock;
  test::TempDir dir;
  { Launch first(dir.path()); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File(NotificationService::kFileName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  clock.now += kDay;
  Launch second(dir.path());  // its start hands the writes over while the plan is held
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  const auto plan = test::PendingReminders();
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].notification.fireTime, clock.now + kDay);
}

// A stand-in for the desktop's service, answering with ids from 77 up.
struct StandInDesktop {
  std::mutex mutex;
  std::condition_variable released;
  bool hold = false;
  std::thread::id shownOn;
  std::vector<uint32_t> closed;
  uint32_t next = 77;
  desktop::TestService service{[this](const std::string&, const std::string&) {
                                 std::unique_lock<std::mutex> lock(mutex);
                                 shownOn = std::this_thread::get_id();
                                 released.notify_all();
                                 released.wait(lock, [this] { return !hold; });
                                 return next++;
                               },
                               [this](uint32_t id) {
                                 std::lock_guard<std::mutex> lock(mutex);
                                 closed.push_back(id);
                               }};
  StandInDesktop() { desktop::SetServiceForTests(&service); }
  ~StandInDesktop() {
    Release();
    desktop::SetServiceForTests(nullptr);
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      hold = false;
    }
    released.notify_all();
  }
};

// A windowed run's engine with the notification service over a plan file.
struct DesktopRun {
  std::unique_ptr<Engine> engine;
  NotificationService* service;
  explicit DesktopRun(const std::string& plan) {
    EngineConfig config;
    config.headless = false;
    engine = std::make_unique<Engine>(config);
    service = &engine->CreateObject("Service").AddComponent<NotificationService>();
    service->databasePath = plan;
  }
  ~DesktopRun() { engine->Quit(); }
  void DueNow(int64_t now) {
    Notification n;
    n.title = "Kestrio";
    n.text = "due now";
    n.fireTime = now - 1;
    ASSERT_GT(service->SendNotification(n, "DefaultID"), 0);
  }
};

// A desktop service that never answers holds its own thread, never the frames.
TEST(Notifications, ADesktopServiceThatNeverAnswersDoesNotHoldTheFrames) {
  log::SetStderr(false);
  TestClock clock;
  test::TempDir dir;
  StandInDesktop desktop;
  desktop.hold = true;
  {
    DesktopRun run(dir.File(NotificationService::kFileName));
    run.DueNow(clock.now);
    for (int i = 0; i < 70; ++i) run.engine->Step(1.0f / 60);  // returns while the service holds the call
    EXPECT_EQ(run.service->shownCount(), 1);
    {
      std::unique_lock<std::mutex> lock(desktop.mutex);
      desktop.released.wait_for(lock, std::chrono::seconds(10), [&] { return desktop.shownOn != std::thread::id{}; });
      EXPECT_NE(desktop.shownOn, std::thread::id{}) << "the call was made";
      EXPECT_NE(desktop.shownOn, std::this_thread::get_id());
    }
    desktop.Release();
  }
}

// Reminders an earlier run left on the desktop are withdrawn at the next
// start, by the ids the desktop's service gave them.
TEST(Notifications, TheNextStartWithdrawsAnEarlierRunsRemindersByTheirDesktopIds) {
  log::SetStderr(false);
  TestClock clock;
  test::TempDir dir;
  StandInDesktop desktop;
  {
    DesktopRun first(dir.File(NotificationService::kFileName));
    first.DueNow(clock.now);
    for (int i = 0; i < 70; ++i) first.engine->Step(1.0f / 60);
    ASSERT_EQ(first.service->shownCount(), 1);
  }
  desktop::SetServiceForTests(&desktop.service);  // as a new process: nothing shown by this one
  {
    DesktopRun second(dir.File(NotificationService::kFileName));
    second.service->CancelAllDisplayedNotifications();
    desktop::Finish(5000);
  }
  std::lock_guard<std::mutex> lock(desktop.mutex);
  EXPECT_EQ(desktop.closed, std::vector<uint32_t>{77});
}

// A plan that cannot be used is said by --notifications, then set aside and
// started afresh by the next start: reminders are not off for good.
TEST(Notifications, TheCommandLineAndTheNextStartDealWithADamagedPlan) {
  for (const auto& [name, damage] : test::DamagedServiceFiles()) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    const std::string game = std::string(KESTRIO_BINARY) + " --data-dir " + dir.path();
    damage(dir.File(NotificationService::kFileName));
    std::string out;
    EXPECT_EQ(test::RunCommand(game + " --notifications 2>&1", &out), 1);
    EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
    ASSERT_EQ(test::RunCommand(game + " --headless --race 1 2>/dev/null", &out), 0);
    EXPECT_EQ(test::FilesStartingWith(dir.path(), "notifications.db.corrupt-"), 1);
    out.clear();
    ASSERT_EQ(test::RunCommand(game + " --notifications", &out), 0);
    EXPECT_NE(out.find("MissionID"), std::string::npos) << out;
  }
}

TEST(Notifications, TheCommandLinePrintsThePlanAfterAFailedRace) {
  test::TempDir dir;
  const std::string game = std::string(KESTRIO_BINARY) + " --data-dir " + dir.path();
  std::string out;
  // A new folder holds no plan, and asking for it is not an error: the exit status is still 0.
  ASSERT_EQ(test::RunCommand(game + " --notifications", &out), 0);
  EXPECT_EQ(out, "no reminders pending\n");
  // Nobody riding: mission 1's clock runs out and the race fails.
  std::string race;
  ASSERT_EQ(test::RunCommand(game + " --headless --race 1 2>/dev/null", &race), 0);
  ASSERT_NE(race.find("\"outcome\":\"Failed\""), std::string::npos) << race;
  out.clear();
  ASSERT_EQ(test::RunCommand(game + " --notifications", &out), 0);
  std::vector<std::string> lines;
  // Splits at each newline and continues just after it; text behind the last newline would be
  // dropped.
  for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 5u) << "a header, the mission reminder and three come-back reminders:\n" << out;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(lines[0].rfind("id ", 0), 0u) << lines[0];
  // Two hours away, against days for the others, so it sorts directly below the header.
  EXPECT_NE(lines[1].find("MissionID"), std::string::npos) << "the soonest first";
  EXPECT_NE(lines[1].find("Levels are made to be beaten!,Tap to try level 1 again!"), std::string::npos);
  for (int i = 2; i < 5; ++i) EXPECT_NE(lines[static_cast<std::size_t>(i)].find("DefaultID"), std::string::npos);
  EXPECT_NE(lines[4].find("Your bike's been gathering dust"), std::string::npos);
}

}  // namespace
}  // namespace kestrio
