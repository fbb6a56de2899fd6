// A headless autopilot race pays into the profile exactly what its summary
// line reports as coins_paid, the result screen's total.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/BaseManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "app/CommandLine.h"
#include "app/HeadlessRace.h"

namespace kestrio {
namespace {

int Field(const std::string& line, const std::string& name) {
  const auto at = line.find("\"" + name + "\":");
  if (at == std::string::npos) return -1;
  return std::stoi(line.substr(at + name.size() + 3));
}

TEST(HudHeadless, CoinsPaidIsWhatTheProfileGained) {
  struct Case {
    const char* name;
    bool endless;
    ContinueAnswer answer;
  } cases[] = {{"career", false, ContinueAnswer::Decline}, {"endless, continue declined", true, ContinueAnswer::Decline}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log::SetStderr(false);
    auto store = KeyValueStore::Open(":memory:");
    EngineConfig config;
    config.seed = 3;
    Engine engine(config);
    engine.SetStore(store.get());
    Options opts;
    opts.autopilot = true;
    opts.continueAnswer = c.answer;
    opts.seconds = 900;
    if (c.endless) opts.endless = true;
    else opts.race = 1;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The profile as the race finds it: made by the runner on its first step.
    ASSERT_EQ(RunHeadlessRace(opts, engine, out), 0);
    std::rewind(out);
    char buf[2048] = {};
    std::string line;
    while (std::fgets(buf, sizeof buf, out)) line = buf;
    std::fclose(out);
    const int paid = Field(line, "coins_paid");
    ASSERT_GT(paid, 0) << line;
    EXPECT_EQ(BaseManager::Instance()->stats.reward, paid) << line;  // a new profile starts with none
    const HUDManager* hud = HUDManager::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->result.reward->text(), std::to_string(paid));
    EXPECT_NE(store->GetString("save")->find("\"reward\": " + std::to_string(paid)), std::string::npos);
    engine.Quit();
  }
}

// What a run nobody sees leaves out (coin spin, sprite pixels) changes nothing
// the race reads: the same seed gives the same summary either way.
TEST(HudHeadless, AnUnseenRaceEndsAsASeenOne) {
  const auto summary = [](bool unseen) {
    log::SetStderr(false);
    auto store = KeyValueStore::Open(":memory:");
    EngineConfig config;
    config.seed = 5;
    config.unseen = unseen;
    UiSpriteAtlas::Shared().SetPixelsWanted(!unseen);
    Engine engine(config);
    engine.SetStore(store.get());
    Options opts;
    opts.autopilot = true;
    opts.endless = true;
    opts.continueAnswer = ContinueAnswer::Accept;
    opts.seconds = 400;
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    if (!out) return std::string();
    EXPECT_EQ(RunHeadlessRace(opts, engine, out), 0);
    std::rewind(out);
    char buf[2048] = {};
    std::string line;
    while (std::fgets(buf, sizeof buf, out)) line = buf;
    std::fclose(out);
    engine.Quit();
    UiSpriteAtlas::Shared().SetPixelsWanted(true);
    return line.substr(0, line.find("\"run_seconds\""));
  };
  const std::string seen = summary(false);
  EXPECT_NE(seen.find("\"coins_collected\":"), std::string::npos) << seen;
  EXPECT_GT(Field(seen, "coins_collected"), 0) << seen;
  EXPECT_EQ(summary(true), seen);
}

}  // namespace
}  // namespace kestrio
