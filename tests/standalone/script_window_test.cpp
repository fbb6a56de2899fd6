// A play session recorded in a window and replayed. The session is played
// into the window by an input script whose keys and pointers go through the
// window's own event queue (SDL events, as a player's would), recorded with
// --record-input, then replayed headless and in a window: each replay ends
// with the same save, key for key, and the window replay with the same picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/SettingsManager.h"
#include "data/UserExperienceManager.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/VirtualDisplay.h"
#include "support/DisplayEnvironment.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(1280, 720);

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void Spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int Game(const test::TempDir& dir, const std::string& args, std::string* out = nullptr) {
  return test::RunCommand(std::string(KESTRIO_BINARY) + " --data-dir " + dir.path() + " --size 800x450 " + args +
                              " 2>" + dir.File("stderr.txt"),
                          out);
}

std::map<std::string, std::string> Save(const test::TempDir& dir) {
  std::map<std::string, std::string> values;
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  if (!store) return values;
  for (const std::string& key : store->Keys()) {
    if (auto s = store->GetString(key)) values[key] = "text " + *s;
    else values[key] = "int " + std::to_string(store->GetInt(key, 0));
  }
  return values;
}

// A player past the first race, whose guides keep the pause button hidden.
void PastTheFirstRace(const test::TempDir& dir) {
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  ASSERT_TRUE(store);
  UX ux;
  ux.accrt = ux.rtn = ux.tut = true;
  StoreRecord(*store, UserExperienceManager::kKey, ux);
}

TEST(ScriptWindow, ASessionRecordedInTheWindowReplaysToTheSameSaveAndPicture) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);

  // The player gives consent on the start screen, starts a race from
  // the menu and rides it by hand: throttle and steering on the keyboard, the
  // pedal and the steering buttons with the mouse, pause with P, resume from
  // the pause menu, then pause again and leave for the menu.
  test::TempDir played, headless, window;
  for (const test::TempDir* dir : {&played, &headless, &window}) PastTheFirstRace(*dir);
  const std::string session = played.File("session.jsonl"), recording = played.File("recording.jsonl");
  Spit(session,
       "{\"press\": \"privacyPolicyToggle\"}\n"
       "{\"press\": \"loadLevelButton\"}\n"
       "{\"key\": \"Up\", \"hold\": 8, \"overlap\": true}\n"
       "{\"wait\": 4}\n"
       "{\"key\": \"Right\", \"hold\": 0.4}\n"
       "{\"tap\": [0.93, 0.83], \"hold\": 1}\n"
       "{\"drag\": [[0.07, 0.87], [0.2, 0.87]], \"seconds\": 0.5}\n"
       "{\"key\": \"P\"}\n"
       "{\"expect\": \"PauseTitle\", \"text\": \"PAUSED\"}\n"
       "{\"press\": \"pauseContinue\"}\n"
       "{\"wait\": 4}\n"
       "{\"key\": \"P\"}\n"
       "{\"press\": \"pauseHome\"}\n"
       "{\"wait\": 2}\n"
       "{\"screenshot\": \"" + played.File("end.png") + "\"}\n");
  std::string out;
  ASSERT_EQ(Game(played, "--input " + session + " --record-input " + recording, &out), 0)
      << out << Slurp(played.File("stderr.txt"));
  const std::string script = Slurp(recording);
  ASSERT_NE(script.find("\"key\": \"Up\""), std::string::npos) << script;
  ASSERT_NE(script.find("\"drag\""), std::string::npos) << script;
  ASSERT_NE(script.find("\"tap\""), std::string::npos) << script;
  const auto original = Save(played);
  ASSERT_TRUE(original.count("save")) << "the session left no profile";

  // Headless.
  ASSERT_EQ(Game(headless, "--headless --input " + recording), 0) << Slurp(headless.File("stderr.txt"));
  EXPECT_EQ(Save(headless), original);

  // In the window, with the picture of the last frame.
  const std::string replay = window.File("replay.jsonl");
  Spit(replay, script + "{\"screenshot\": \"" + window.File("end.png") + "\"}\n");
  ASSERT_EQ(Game(window, "--input " + replay), 0) << Slurp(window.File("stderr.txt"));
  EXPECT_EQ(Save(window), original);
  const std::string before = Slurp(played.File("end.png")), after = Slurp(window.File("end.png"));
  ASSERT_GT(before.size(), 1000u);
  EXPECT_TRUE(before == after) << "the replay drew a different last frame";
}

TEST(ScriptWindow, AMalformedScriptStopsTheRunBeforeTheWindowOpens) {
  test::TempDir dir;
  Spit(dir.File("s.jsonl"), "{\"wait\": 1}\n{\"tap\": [2, 0.5]}\n");
  EXPECT_EQ(Game(dir, "--input " + dir.File("s.jsonl")), 2);
  const std::string err = Slurp(dir.File("stderr.txt"));
  EXPECT_NE(err.find("s.jsonl:2: \"tap\" points are fractions of the window"), std::string::npos) << err;
  EXPECT_EQ(err.find("window:"), std::string::npos) << err;
}

// A player's first start in a window: the quality is chosen for the
// renderer the window got and kept as the player's setting, beside the saved
// frame cap that the start screen leaves alone, and the window's size is kept.
TEST(ScriptWindow, AFirstStartKeepsTheQualityForItsRendererTheSavedCapAndTheWindowSize) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  test::TempDir dir;
  {
    auto store = KeyValueStore::Open(dir.File("kestrio.db"));
    ASSERT_TRUE(store);
    store->SetInt("privacy_policy_status", 1);
    store->SetString("prefs", R"({"frameRateCap": 30})");
    store->Save();
  }
  std::string out;
  ASSERT_EQ(Game(dir, "--seconds 1", &out), 0) << out << Slurp(dir.File("stderr.txt"));
  // "graphics quality Low for llvmpipe (...)": what the renderer asked for.
  const std::string said = "graphics quality ";
  const std::size_t at = out.find(said);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  const std::string renderer = line.substr(line.find(" for ") + 5);
  const int expected = SettingsManager::QualityForRenderer(renderer);

  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  SettingPrefs prefs;
  ASSERT_TRUE(store && FromJson(store->GetString("prefs").value_or(""), prefs));
  EXPECT_EQ(prefs.quality, expected) << line;
  EXPECT_EQ(prefs.frameRateCap, 30);
  EXPECT_EQ(prefs.windowWidth, 800);
  EXPECT_EQ(prefs.windowHeight, 450);
  EXPECT_FALSE(prefs.fullscreen);

  // The first window asks for no samples while the renderer is unknown; it is
  // made again only for a quality that wants some, and then asks for those.
  const std::string err = Slurp(dir.File("stderr.txt"));
  std::vector<std::string> windows;
  for (std::size_t w = err.find("window: "); w != std::string::npos; w = err.find("window: ", w + 1))
    windows.push_back(err.substr(w, err.find('\n', w) - w));
  const int samples = SettingsManager::MsaaSamples(expected);
  ASSERT_EQ(windows.size(), samples > 0 ? 2u : 1u) << err;
  EXPECT_NE(windows.front().find("(asked 0)"), std::string::npos) << windows.front();
  EXPECT_NE(windows.back().find("(asked " + std::to_string(samples) + ")"), std::string::npos) << windows.back();
}

// With no window manager (the test display has none) a full-screen request
// leaves the window its size; the game draws and lays out for that size, not
// the display's, so nothing is cropped.
TEST(ScriptWindow, FullScreenWithoutAWindowManagerDrawsForTheWindowItReallyHas) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  test::TempDir dir;
  ASSERT_EQ(Game(dir, "--fullscreen --screenshot " + dir.File("menu.png") + " --at 0.5"), 0)
      << Slurp(dir.File("stderr.txt"));
  test::Screenshot shot(dir.File("menu.png"));
  ASSERT_TRUE(shot.ok()) << shot.error();
  EXPECT_EQ(shot.width(), 800);
  EXPECT_EQ(shot.height(), 450);
}

// F11 and Alt+Enter switch full screen in the game, and the choice is kept.
TEST(ScriptWindow, F11AndAltEnterSwitchFullScreenAndTheChoiceIsSaved) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  struct Case {
    const char* keys;
    bool saved;
  };
  const Case cases[] = {
      {"{\"key\": \"F11\"}\n", true},
      {"{\"key\": \"Left Alt\", \"hold\": 0.3, \"overlap\": true}\n{\"key\": \"Return\"}\n", true},
      {"{\"key\": \"F11\"}\n{\"wait\": 0.2}\n{\"key\": \"F11\"}\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    test::TempDir dir;
    const std::string session = dir.File("session.jsonl");
    Spit(session, std::string("{\"press\": \"privacyPolicyToggle\"}\n{\"expect\": \"playerBalance\", \"contains\": \"\"}\n") +
                      c.keys + "{\"wait\": 0.3}\n");
    ASSERT_EQ(Game(dir, "--input " + session), 0) << Slurp(dir.File("stderr.txt"));
    auto store = KeyValueStore::Open(dir.File("kestrio.db"));
    SettingPrefs prefs;
    ASSERT_TRUE(store && FromJson(store->GetString("prefs").value_or(""), prefs));
    EXPECT_EQ(prefs.fullscreen, c.saved);
  }
}

// One press of F12 is one picture in the player's pictures folder (a frame
// that handled the key twice wrote a second, numbered copy).
TEST(ScriptWindow, F12WritesOnePictureAPress) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  test::TempDir dir;
  const std::string session = dir.File("session.jsonl");
  Spit(session, "{\"press\": \"privacyPolicyToggle\"}\n{\"expect\": \"playerBalance\", \"contains\": \"\"}\n"
                "{\"key\": \"F12\"}\n{\"wait\": 0.3}\n");
  const std::string env = "HOME=" + dir.path() + " XDG_CONFIG_HOME=" + dir.File("config") + " ";
  ASSERT_EQ(test::RunCommand(env + KESTRIO_BINARY + " --data-dir " + dir.path() + " --size 800x450 --input " + session +
                                 " 2>" + dir.File("stderr.txt"),
                             nullptr),
            0)
      << Slurp(dir.File("stderr.txt"));
  int pictures = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("Pictures"), ec))
    if (e.path().extension() == ".png") ++pictures;
  EXPECT_EQ(pictures, 1) << Slurp(dir.File("stderr.txt"));
}

}  // namespace
}  // namespace kestrio
