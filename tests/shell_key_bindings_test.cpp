// The player's race keys: moving a key between actions, what a save may
// hold, and keys chosen on the Controls card riding the next start's race.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/RaceControls.h"
#include "data/KeyBindings.h"
#include "data/SettingPrefs.h"
#include "data/UserStats.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using RA = RaceAction;

// The key names expected for each action, in order. Bind puts the new key at the front of its
// list, so the right names in another order still count as a failure.
struct Lists {
  std::vector<std::string> accelerate, brake, left, right;
};

void ExpectLists(const KeyBindings& k, const Lists& want) {
  EXPECT_EQ(k.accelerate, want.accelerate);
  EXPECT_EQ(k.brake, want.brake);
  EXPECT_EQ(k.left, want.left);
  EXPECT_EQ(k.right, want.right);
}

TEST(KeyBindings, AKeyMovesToItsNewActionAndTheOldOneTakesTheReplacedKey) {
  struct Case {
    const char* name;
    RA action;
    Key key;
    bool bound;
    Lists after;
  } cases[] = {
      {"a free key", RA::Accelerate, Key::I, true, {{"I", "W"}, {"Down", "S", "Space"}, {"Left", "A"}, {"Right", "D"}}},
      {"taken from another action", RA::Brake, Key::W, true,
       {{"Up", "Down"}, {"W", "S", "Space"}, {"Left", "A"}, {"Right", "D"}}},
      {"a first key swaps", RA::Left, Key::Right, true, {{"Up", "W"}, {"Down", "S", "Space"}, {"Right", "A"}, {"Left", "D"}}},
      {"the action's own second key comes first", RA::Brake, Key::Space, true,
       {{"Up", "W"}, {"Space", "S", "Down"}, {"Left", "A"}, {"Right", "D"}}},
      {"Enter stays with the menus", RA::Accelerate, Key::Enter, false,
       {{"Up", "W"}, {"Down", "S", "Space"}, {"Left", "A"}, {"Right", "D"}}},
      {"P pauses", RA::Right, Key::P, false, {{"Up", "W"}, {"Down", "S", "Space"}, {"Left", "A"}, {"Right", "D"}}},
      {"F12 takes pictures", RA::Right, Key::F12, false,
       {{"Up", "W"}, {"Down", "S", "Space"}, {"Left", "A"}, {"Right", "D"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so every expected list starts from the defaults and not from the
    // binding before.
    KeyBindings k;
    EXPECT_EQ(k.Bind(c.action, c.key), c.bound);
    ExpectLists(k, c.after);
  }
}

TEST(KeyBindings, ASavedListIsCleanedAndAnOldSaveRidesTheDefaults) {
  // Saves from before the keys were kept have no "keys": the defaults ride.
  SettingPrefs old;
  ASSERT_TRUE(FromJson(R"({"music": false, "quality": 1, "vsync": false})", old));
  EXPECT_EQ(old.keys, KeyBindings{});
  EXPECT_FALSE(old.music);

  struct Case {
    const char* name;
    const char* json;
    Lists after;
  } cases[] = {
      {"an unknown name and a shared key go",
       R"({"accelerate": ["I", "Hyper"], "brake": ["I", "K"], "left": ["J"], "right": ["L"]})",
       {{"I"}, {"K"}, {"J"}, {"L"}}},
      {"a menu key goes", R"({"accelerate": ["Enter", "I"], "brake": ["K"], "left": ["J"], "right": ["L"]})",
       {{"I"}, {"K"}, {"J"}, {"L"}}},
      {"an action left without a key brings the defaults back",
       R"({"accelerate": ["I"], "brake": [], "left": ["J"], "right": ["L"]})",
       {{"Up", "W"}, {"Down", "S", "Space"}, {"Left", "A"}, {"Right", "D"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyBindings k;
    // Reading has to succeed even with an unknown name or an empty list; the lists are only
    // compared after Clean has run.
    ASSERT_TRUE(FromJson(c.json, k));
    k.Clean();
    ExpectLists(k, c.after);
  }
}

// After the first Bind accelerate holds I, W. The second takes W for the brake and hands over the
// replaced Down, leaving accelerate with I, Down and brake with W, S, Space. That is why Down now
// speeds up and Up does nothing.
TEST(KeyBindings, TheRaceRidesThePlayersKeys) {
  KeyBindings k;
  k.Bind(RA::Accelerate, Key::I);
  k.Bind(RA::Brake, Key::W);  // W leaves the accelerator for the brake
  struct Case {
    Key key;
    ControlState expected;
  } cases[] = {{Key::I, {true, false, false, false}},
               {Key::Down, {true, false, false, false}},
               {Key::W, {false, true, false, false}},
               {Key::Up, {}}};
  for (const Case& c : cases) {
    // A fresh Input holds just this one key, so no key from an earlier case adds to the controls.
    Input in;
    in.SetKey(c.key, true);
    EXPECT_EQ(ReadControls(in, k), c.expected) << KeyName(c.key);
  }
}

// The keyboard settings session moves Accelerate to I and Brake to W; the
// next start's race rides them: I speeds the bike up, W holds it back.
TEST(KeyBindings, KeysChosenOnTheCardRideTheRaceAfterARestart) {
  test::TempDir profile;
  const std::string game = std::string(KESTRIO_BINARY) + " --headless --data-dir ";
  ASSERT_EQ(test::RunCommand(game + profile.path() + " --input " + KESTRIO_PLAY_DIR "/keys_settings.jsonl 2>/dev/null"),
            0);
  // Rides mission 1 with one key held and returns the saved figures. Each ride works on its own
  // copy of the profile, so the save of the first cannot change the second. The script waits 3.5 s
  // and holds for 6 s, which ends at 9.5 s, inside the 10 s run.
  auto ride = [&](const char* key) {
    test::TempDir copy;
    EXPECT_EQ(test::RunCommand("cp -r " + profile.path() + "/. " + copy.path()), 0);
    const std::string script = copy.path() + "/hold.jsonl";
    std::ofstream(script) << "{\"wait\": 3.5}\n{\"key\": \"" << key << "\", \"hold\": 6}\n";
    EXPECT_EQ(test::RunCommand(game + copy.path() + " --race 1 --seed 1 --seconds 10 --input " + script + " 2>/dev/null"),
              0);
    auto store = KeyValueStore::Open(copy.path() + "/kestrio.db");
    UserStats stats;
    if (store) FromJson(store->GetString("save", "{}"), stats);
    return stats;
  };
  // Both rides share the seed and the timing, so the key held is the only difference between them.
  const UserStats onI = ride("I"), onW = ride("W");
  EXPECT_GT(onI.speed, 100);  // the throttle was open
  EXPECT_LT(onW.speed, 30);   // the brake held it near walking pace
  EXPECT_GT(onI.distance, 2 * onW.distance);
}

}  // namespace
}  // namespace kestrio
