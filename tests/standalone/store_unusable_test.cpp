// A save that cannot be used is a clear error, never a silent blank profile:
// the store says why and how it opened, a headless race stops with status 1
// before it starts, and a read-only save still shows the real profile.
//
// Permissions mean nothing to root, so this process runs as nobody.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/AnalyticsService.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/NotificationService.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

const bool kDropped = [] {
  if (geteuid() != 0) return false;
  return setgid(65534) == 0 && setuid(65534) == 0;
}();

using Mode = KeyValueStore::Mode;

// Output and status of the game binary.
int Game(const std::string& args, std::string& out) {
  return test::RunCommand(std::string(KESTRIO_BINARY) + " " + args + " 2>&1", &out);
}

// A profile two missions in, written by the game itself.
void MakeProfile(const std::string& dir) {
  std::string out;
  for (int race = 1; race <= 2; ++race)
    ASSERT_EQ(Game("--headless --autopilot --race " + std::to_string(race) + " --data-dir " + dir, out), 0) << out;
}

struct Case {
  const char* name;
  bool profile;                                    // a real profile first
  std::function<void(const std::string& dir)> make;  // then this
  Mode mode;
  const char* reason;
  std::function<void(const std::string& dir)> undo = [](const std::string&) {};
};

TEST(StoreUnusable, EveryCaseSaysWhyAndNoRaceRunsOnAThrownAwayProfile) {
  log::SetStderr(false);
  if (geteuid() == 0) GTEST_SKIP() << "cannot leave root: permissions would not apply";
  if (access(KESTRIO_BINARY, X_OK) != 0 || access(KESTRIO_SOURCE_ASSETS, R_OK | X_OK) != 0)
    GTEST_SKIP() << "the game or its assets are out of reach of this user (" << KESTRIO_BINARY << ")";
  sqlite3* locker = nullptr;
  const Case cases[] = {
      {"folder", false, [](const std::string& d) { std::filesystem::create_directory(d + "/kestrio.db"); }, Mode::Memory,
       "it is a folder"},
      {"fifo", false, [](const std::string& d) { mkfifo((d + "/kestrio.db").c_str(), 0600); }, Mode::Memory,
       "not a regular file"},
      {"unreadable file", true, [](const std::string& d) { chmod((d + "/kestrio.db").c_str(), 0); }, Mode::Memory,
       "unable to open"},
      {"read-only file", true, [](const std::string& d) { chmod((d + "/kestrio.db").c_str(), 0444); }, Mode::ReadOnly,
       "read-only"},
      {"read-only folder", true, [](const std::string& d) { chmod(d.c_str(), 0555); }, Mode::ReadOnly, "cannot be written",
       [](const std::string& d) { chmod(d.c_str(), 0700); }},
      {"locked by another program", true,
       [&locker](const std::string& d) {
         sqlite3_open((d + "/kestrio.db").c_str(), &locker);
         sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
       },
       Mode::ReadOnly, "locked",
       [&locker](const std::string&) {
         sqlite3_close(locker);
         locker = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.profile) MakeProfile(dir.path());
    c.make(dir.path());
    const std::string path = dir.File("kestrio.db");
    {
      log::CaptureForTests(true);
      auto store = KeyValueStore::Open(path);
      log::TakeCaptured();
      log::CaptureForTests(false);
      EXPECT_EQ(store->mode(), c.mode);
      EXPECT_NE(store->problem().find(c.reason), std::string::npos) << store->problem();
      EXPECT_NE(store->problem().find(path), std::string::npos) << store->problem();
      if (c.mode == Mode::ReadOnly) {
        EXPECT_TRUE(store->GetString("save").has_value());  // the real profile is there to read
        store->SetInt("touched", 1);
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->writeError().empty());
      }
    }
    std::string out;
    EXPECT_EQ(Game("--headless --autopilot --race 1 --data-dir " + dir.path(), out), 1) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    EXPECT_EQ(out.find("\"outcome\""), std::string::npos) << out;  // the race never ran

    const int summary = Game("--headless --data-dir " + dir.path(), out);
    if (c.mode == Mode::ReadOnly) {
      EXPECT_EQ(summary, 0) << out;
      EXPECT_NE(out.find("profile: level 2"), std::string::npos) << out;
      EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    } else {
      EXPECT_EQ(summary, 1) << out;
      EXPECT_EQ(out.find("profile:"), std::string::npos) << out;  // no blank profile passed off as the save
    }
    c.undo(dir.path());
  }
}

// A full disk through SQLite's page limit: the save that does not fit is
// refused whole and the session knows its progress was not kept.
TEST(StoreUnusable, AFullDiskRefusesTheSaveWhole) {
  test::TempDir dir;
  const std::string path = dir.File("kestrio.db");
  { KeyValueStore::Open(path)->SetString("save", "{\"level\": 2}"); }
  log::CaptureForTests(true);
  auto store = KeyValueStore::Open(path, StoreOptions{6, {}});
  EXPECT_EQ(store->mode(), Mode::ReadWrite);
  {
    KeyValueStore::Batch end(store.get());
    store->SetString("save", "{\"level\": 3}");
    store->SetString("mission", std::string(100000, 'm'));
    EXPECT_FALSE(end.End());
  }
  log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(store->writeError().find("full"), std::string::npos) << store->writeError();
  EXPECT_EQ(store->GetString("save"), "{\"level\": 2}");
  EXPECT_FALSE(store->HasKey("mission"));
}

// A service file that cannot be written is reported as read-only, not taken
// as available with every write failing after.
TEST(StoreUnusable, ReadOnlyServiceFilesAreReportedAsReadOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "cannot leave root: permissions would not apply";
  test::TempDir dir;
  const std::string events = dir.File(AnalyticsService::kFileName);
  const std::string plan = dir.File(NotificationService::kFileName);
  {
    Engine engine;
    AnalyticsService& a = engine.CreateObject("A").AddComponent<AnalyticsService>();
    a.databasePath = events;
    a.CheckAndFixDependenciesAsync([](AnalyticsStatus) {});
    a.Events();
    NotificationService& n = engine.CreateObject("N").AddComponent<NotificationService>();
    n.databasePath = plan;
    n.Pending();
    engine.Quit();
  }
  chmod(events.c_str(), 0444);
  chmod(plan.c_str(), 0444);
  log::CaptureForTests(true);
  Engine engine;
  AnalyticsService& a = engine.CreateObject("A").AddComponent<AnalyticsService>();
  a.databasePath = events;
  AnalyticsStatus answer = AnalyticsStatus::UnavailablePending;
  a.CheckAndFixDependenciesAsync([&answer](AnalyticsStatus s) { answer = s; });
  a.WaitForAnswer();
  EXPECT_EQ(answer, AnalyticsStatus::UnavailableNoStorage);
  NotificationService& n = engine.CreateObject("N").AddComponent<NotificationService>();
  n.databasePath = plan;
  Notification reminder;
  reminder.fireTime = 1;
  EXPECT_EQ(n.SendNotification(reminder, "DefaultID"), 0);
  engine.Quit();
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("analytics: cannot use " + events + ": the file is read-only"), std::string::npos) << logged;
  EXPECT_NE(logged.find("notifications: cannot use " + plan + " (the file is read-only)"), std::string::npos) << logged;
}

}  // namespace
}  // namespace kestrio
