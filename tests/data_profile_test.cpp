// Profile, settings and first-time flags: what a first start writes, what a
// later start reads back, and the small integer flags beside them.
#include <gtest/gtest.h>

#include <string>

#include "data/BaseManager.h"
#include "data/PPBikesData.h"
#include "data/PPSaveData.h"
#include "data/SaveManager.h"
#include "data/SettingsManager.h"
#include "data/UserExperienceManager.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "app/CommandLine.h"
#include "app/WindowedGame.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

using test::GameStart;

// Each call opens a separate, empty store owned by the caller. Declare it before the GameStart
// that uses it, so that the game is destroyed first.
std::unique_ptr<KeyValueStore> MemoryStore() { return KeyValueStore::Open(":memory:"); }

TEST(DataProfile, FirstStartWritesEveryDefaultRecord) {
  auto store = MemoryStore();
  {
    // The inner scope ends the game before the records are examined.
    GameStart game(*store);
    ASSERT_NE(BaseManager::Instance(), nullptr);
    EXPECT_TRUE(BaseManager::Instance()->gameObject().keepsAcrossScenes());
  }
  for (const char* key : {"save", "prefs", "ux", "bike", "mission"}) EXPECT_TRUE(store->HasKey(key)) << key;

  UserStats stats;
  stats.reward = 99;  // must be overwritten by the stored zero
  ASSERT_TRUE(FromJson(store->GetString("save").value(), stats));
  EXPECT_EQ(stats.reward, 0);
  EXPECT_EQ(stats.level, 0);

  SettingPrefs prefs;
  // The fields are first set to the opposite of what is expected. FromJson leaves a member alone
  // when the text lacks it, so without this a record missing "music" would still pass on the
  // struct's own default.
  prefs.music = false;
  prefs.sensitivity = 0;
  ASSERT_TRUE(FromJson(store->GetString("prefs").value(), prefs));
  EXPECT_FLOAT_EQ(prefs.sensitivity, 0.5f);
  EXPECT_TRUE(prefs.music);
  EXPECT_TRUE(prefs.sound);

  UX ux;
  ux.nxt = ux.combo = true;
  ASSERT_TRUE(FromJson(store->GetString("ux").value(), ux));
  EXPECT_FALSE(ux.nxt);
  EXPECT_FALSE(ux.combo);
}

TEST(DataProfile, LaterStartReadsTheSavedRecordsBack) {
  auto store = MemoryStore();
  {
    GameStart game(*store);
    BaseManager::Instance()->stats.reward = 750;
    // 12.75 is exact in binary, so the plain equality check after the restart is fair.
    BaseManager::Instance()->stats.distance = 12.75f;
    BaseManager::Instance()->Save();
    SettingsManager::Instance()->prefs.music = false;
    SettingsManager::Instance()->Save();
    UserExperienceManager::Instance()->ux.lv_5 = true;
    UserExperienceManager::Instance()->Save();
  }
  // A new game on the same store: the managers are built again, so these values can only have come
  // through the saved records.
  GameStart game(*store);
  EXPECT_EQ(BaseManager::Instance()->stats.reward, 750);
  EXPECT_EQ(BaseManager::Instance()->stats.distance, 12.75f);
  EXPECT_FALSE(SettingsManager::Instance()->prefs.music);
  // Sound was not touched before the save, so switching music off must leave it on.
  EXPECT_TRUE(SettingsManager::Instance()->prefs.sound);
  EXPECT_TRUE(UserExperienceManager::Instance()->ux.lv_5);
}

TEST(DataProfile, UnreadableProfileIsKeptAsideAndDefaultsAreUsed) {
  // Two ways to be unreadable: text that is not JSON, and valid JSON whose member has the wrong
  // type.
  for (const char* bad : {"{not json", R"({"level": "seven"})"}) {
    SCOPED_TRACE(bad);
    auto store = MemoryStore();
    store->SetString("save", bad);
    log::CaptureForTests(true);
    {
      GameStart game(*store);
      EXPECT_EQ(BaseManager::Instance()->stats.level, 0);
      EXPECT_EQ(BaseManager::Instance()->stats.reward, 0);
    }
    // The captured log is dropped, not checked, and capture is switched off again before the next
    // round.
    log::TakeCaptured();
    log::CaptureForTests(false);
    // The key is looked up by its prefix because the rest of it is not fixed here. Exactly one
    // copy is expected, holding the original text unchanged, while "save" itself must parse again.
    const auto kept = store->KeysWithPrefix("save.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(store->GetString(kept[0]).value_or(""), bad);
    UserStats stats;
    EXPECT_TRUE(FromJson(store->GetString("save").value(), stats));
  }
}

// Hand-edited coins below zero would only sink further with every race.
TEST(DataProfile, NegativeCoinsReadAsZero) {
  // The two ends of the negative range: the value next to zero, and the smallest 32-bit integer,
  // which cannot be negated without overflow.
  for (const char* coins : {"-1", "-2147483648"}) {
    SCOPED_TRACE(coins);
    auto store = MemoryStore();
    store->SetString("save", std::string(R"({"level": 2, "reward": )") + coins + "}");
    log::CaptureForTests(true);
    {
      GameStart game(*store);
      EXPECT_EQ(BaseManager::Instance()->stats.reward, 0);
      // The level survives, so the coins alone are corrected; falling back to a default profile
      // would give level 0.
      EXPECT_EQ(BaseManager::Instance()->stats.level, 2);
    }
    log::TakeCaptured();
    log::CaptureForTests(false);
  }
}

TEST(DataProfile, ResetSaveDataMakesTheNextStartAFreshInstall) {
  auto store = MemoryStore();
  {
    GameStart game(*store);
    BaseManager::Instance()->stats.reward = 5000;
    BaseManager::Instance()->Save();
    PPSaveData::setPrivacyPolicyStatus(true);
    PPBikesData::setRentStatus("Quillrun", true);
    // The reset runs while the live profile still holds 5000 coins. If ending the game wrote that
    // profile back, the next start would read 5000 and not 0.
    SaveManager::ResetSaveData();
  }
  // Checked between the two games, so the flags are seen to be gone from the store before a new
  // start could write anything.
  EXPECT_FALSE(store->HasKey("privacy_policy_status"));
  EXPECT_FALSE(store->HasKey("bike_rented_Quillrun"));
  GameStart game(*store);
  EXPECT_EQ(BaseManager::Instance()->stats.reward, 0);
  EXPECT_FALSE(PPSaveData::getPrivacyPolicyStatus());
  EXPECT_FALSE(PPBikesData::getRentStatus("Quillrun"));
  EXPECT_TRUE(store->HasKey("save"));
  EXPECT_TRUE(store->HasKey("bike"));
}

TEST(DataProfile, SaveManagerWritesTheProfileWhenDisabled) {
  auto store = MemoryStore();
  GameStart game(*store);
  GameObject& holder = game.engine().CreateObject("SaveManager");
  SaveManager& saver = holder.AddComponent<SaveManager>();
  game.Frame();
  BaseManager::Instance()->stats.reward = 321;  // changed without a save of its own
  // No frame runs between this call and the read below, so the save has to happen inside the
  // disabling itself.
  saver.SetEnabled(false);
  UserStats stats;
  ASSERT_TRUE(FromJson(store->GetString("save").value(), stats));
  EXPECT_EQ(stats.reward, 321);
}

TEST(DataProfile, IntegerFlagsCountOnlyWhenOne) {
  auto store = MemoryStore();
  EXPECT_EQ(PPBikesData::RentKey("A"), "bike_rented_A");
  struct Case {
    int stored;
    bool reads;
  };
  // 2 and -1 are the telling cases: a test for "not zero" would read both as true, while the flags
  // accept exactly 1.
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    store->SetInt("bike_rented_A", c.stored);
    store->SetInt("privacy_policy_status", c.stored);
    // These overloads take the store directly, so no game has to be running; the ones without a
    // store are used above while a GameStart is alive.
    EXPECT_EQ(PPBikesData::getRentStatus(*store, "A"), c.reads);
    EXPECT_EQ(PPSaveData::getPrivacyPolicyStatus(*store), c.reads);
  }
  PPBikesData::setRentStatus(*store, "A", true);
  EXPECT_EQ(store->GetInt("bike_rented_A"), 1);
  PPSaveData::setPrivacyPolicyStatus(*store, false);
  EXPECT_EQ(store->GetInt("privacy_policy_status"), 0);
  // This key was not written, and an absent flag reads as false.
  EXPECT_FALSE(PPBikesData::getRentStatus(*store, "Unknown"));
}

TEST(DataProfile, DeviceSetUpFollowsMemory) {
  struct Case {
    int memoryMB;
    int fps;
  };
  // 2048 and 2049 pin the boundary: 60 frames per second needs more than 2048 MB, so exactly 2048
  // still gets 30. The other device settings are the same on both sides.
  for (Case c : {Case{1024, 30}, Case{2048, 30}, Case{2049, 60}, Case{8192, 60}}) {
    SCOPED_TRACE(c.memoryMB);
    auto store = MemoryStore();
    GameStart game(*store, test::ShippedCatalogue(), c.memoryMB);
    const DeviceState& d = game.engine().device();
    EXPECT_EQ(d.targetFrameRate, c.fps);
    EXPECT_EQ(d.qualityLevel, 1);
    EXPECT_EQ(d.sleepTimeout, -2);
    EXPECT_TRUE(d.autorotateLandscapeLeft && d.autorotateLandscapeRight);
    EXPECT_FALSE(d.autorotatePortrait || d.autorotatePortraitUpsideDown);
  }
}

TEST(DataProfile, GraphicsSettingsAreSavedAppliedAndKeptWithinTheirChoices) {
  // The first two numbers differ on purpose: quality is what the record holds, with -1 for unset,
  // and level is what the device runs. Likewise cap is the stored choice and fps the rate applied,
  // so an unset cap of -1 gives 60 here, while 0 and 30 are passed on as they are.
  struct Case {
    const char* stored;  // the saved settings record, or null for a first start
    int quality, level, cap, fps, msaa;
    bool vsync;
  };
  // Until the player (or the first windowed start) chooses, the quality is
  // unset and the device runs the default level.
  const Case cases[] = {
      {nullptr, -1, 1, -1, 60, 2, true},
      {R"({"quality":0,"frameRateCap":0,"vsync":false})", 0, 0, 0, 0, 0, false},
      {R"({"quality":2,"frameRateCap":30})", 2, 2, 30, 30, 4, true},
      {R"({"sound":false})", -1, 1, -1, 60, 2, true},  // saved before these settings existed
      {R"({"quality":1,"windowWidth":1600,"windowHeight":900,"fullscreen":true})", 1, 1, -1, 60, 2, true},
      {R"({"quality":7,"frameRateCap":144,"windowWidth":-5})", -1, 1, -1, 60, 2, true},
  };
  // Take the last row: quality 7 and cap 144 are not among the choices, so both read as -1, giving
  // level 1 and 60 frames per second, and the width of -5 must not stay negative. The bad values
  // do not make the record unreadable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "first start");
    auto store = MemoryStore();
    if (c.stored) store->SetString(SettingsManager::kKey, c.stored);
    GameStart game(*store);
    const SettingsManager& s = *SettingsManager::Instance();
    EXPECT_EQ(s.prefs.quality, c.quality);
    EXPECT_EQ(s.prefs.frameRateCap, c.cap);
    EXPECT_EQ(s.prefs.vsync, c.vsync);
    EXPECT_GE(s.prefs.windowWidth, 0);
    EXPECT_TRUE(s.prefs.ghost) << "no record names it: on";
    EXPECT_EQ(game.engine().device().qualityLevel, c.level);
    EXPECT_EQ(game.engine().device().targetFrameRate, c.fps);
    // The sample count is taken from Quality(), not from prefs.quality, which may be -1; an unset
    // quality yields 2 samples, the same as quality 1.
    EXPECT_EQ(SettingsManager::MsaaSamples(s.Quality()), c.msaa);
  }

  // The command line's choices go into the record, which the next start reads.
  auto store = MemoryStore();
  {
    GameStart game(*store);
    SettingsManager& s = *SettingsManager::Instance();
    Options none;
    // The result says whether prefs changed, which tells a caller whether a save is needed.
    // Options with nothing set leave them alone.
    EXPECT_FALSE(ApplyGraphicsOptions(none, s.prefs));
    Options opts;
    opts.quality = 0;
    opts.frameRateCap = 30;
    opts.vsync = false;
    ASSERT_TRUE(ApplyGraphicsOptions(opts, s.prefs));
    s.Save();
    EXPECT_FALSE(ApplyGraphicsOptions(opts, s.prefs)) << "the same again changes nothing";
  }
  GameStart again(*store);
  const SettingPrefs& p = SettingsManager::Instance()->prefs;
  EXPECT_EQ(p.quality, 0);
  EXPECT_EQ(p.frameRateCap, 30);
  EXPECT_FALSE(p.vsync);
  // The saved cap is applied to the device as well as read: without it this start would run at 60.
  EXPECT_EQ(again.engine().device().targetFrameRate, 30);
}

TEST(DataProfile, SecondCopyOfAManagerRemovesItself) {
  auto store = MemoryStore();
  GameStart game(*store);
  BaseManager* first = BaseManager::Instance();
  GameObject& extra = game.engine().CreateObject("Extra");
  extra.AddComponent<BaseManager>();
  // The duplicate is gone after one frame, and its whole object with it, so "Extra" is no longer
  // found. The first manager must stay the instance, or the live profile would be swapped for
  // another.
  game.Frame();
  EXPECT_EQ(BaseManager::Instance(), first);
  EXPECT_EQ(game.engine().Find("Extra"), nullptr);
}

}  // namespace
}  // namespace kestrio
