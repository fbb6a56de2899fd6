// The end of a headless race never claims progress the save did not keep.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "data/UserStats.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "app/AppSession.h"
#include "app/HeadlessRace.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

struct RaceRun {
  int status = -1;
  std::string summary;
};

RaceRun Race(const std::string& path, int mission) {
  AppSession session;
  session.options.headless = true;
  session.options.autopilot = true;
  session.options.race = mission;
  session.store = KeyValueStore::Open(path);
  std::FILE* out = std::tmpfile();
  RaceRun run;
  {
    auto engine = CreateGameEngine(session);
    run.status = RunHeadlessRace(session.options, *engine, out);
    engine->Quit();
  }
  std::rewind(out);
  char buf[1024];
  while (std::fgets(buf, sizeof buf, out)) run.summary += buf;
  std::fclose(out);
  return run;
}

// Saves that fail (here another program holds the write lock, so the store
// is read-only) once left status 0 and a summary of coins and a level that
// were thrown away.
TEST(StorePromise, ARaceWhoseSavesFailEndsWithStatusOneAndNoSummary) {
  log::SetStderr(false);
  test::TempDir dir;
  const std::string path = dir.File("kestrio.db");
  const RaceRun first = Race(path, 1);
  ASSERT_EQ(first.status, 0);
  ASSERT_NE(first.summary.find("\"level\":1"), std::string::npos) << first.summary;

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const RaceRun full = Race(path, 2);
  sqlite3_close(other);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.summary.find("\"outcome\""), std::string::npos) << full.summary;
  auto store = KeyValueStore::Open(path);
  UserStats stats;
  ASSERT_TRUE(LoadRecord(*store, "save", stats));
  EXPECT_EQ(stats.level, 1);
}

}  // namespace
}  // namespace kestrio
