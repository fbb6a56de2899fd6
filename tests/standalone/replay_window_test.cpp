// A race ridden in the window (the menu played by a script on an off-screen X
// server, the race by the autopilot) rides again headless from the replay the
// window kept, to the summary line the window recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/VirtualDisplay.h"
#include "support/DisplayEnvironment.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(1280, 720);

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(ReplayWindow, AWindowRaceRidesAgainHeadlessToItsRecordedLine) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  test::TempDir dir;
  const std::string session = dir.File("session.jsonl");
  // A new player's first race from the menu: its tutorial hints hold the
  // race clock back, which the replay must do again.
  std::ofstream(session) << "{\"press\": \"privacyPolicyToggle\"}\n{\"press\": \"loadLevelButton\"}\n"
                            "{\"expect\": \"TotalLabel\", \"text\": \"TOTAL\"}\n{\"wait\": 0.5}\n";
  const std::string env = "HOME=" + dir.path() + " XDG_CONFIG_HOME=" + dir.File("config") + " ";
  ASSERT_EQ(test::RunCommand(env + KESTRIO_BINARY + " --data-dir " + dir.path() + " --size 800x450 --autopilot --input " +
                                 session + " 2>" + dir.File("stderr.txt")),
            0)
      << Slurp(dir.File("stderr.txt"));
  const std::string last = dir.path() + "/replays/last.krpl";
  ASSERT_TRUE(std::filesystem::exists(last)) << Slurp(dir.File("stderr.txt"));

  std::string line;
  EXPECT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + " --headless --data-dir " + dir.path() + " --replay " + last +
                                 " 2>" + dir.File("replay.txt"),
                             &line),
            0)
      << line << Slurp(dir.File("replay.txt"));
  // The window's own result screen paid what the re-ride's line says.
  EXPECT_NE(line.find("\"outcome\":\"Completed\",\"mission\":1,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"coins_paid\":328,"), std::string::npos) << line;
}

// What a player does by hand where a race nobody watches goes on by itself:
// an advert closed long after it could be, a no-internet popup answered
// before it would fail by itself. The window's replay holds both, so the headless
// re-ride ends in the frame the window's race did.
TEST(ReplayWindow, AnAdvertClosedByHandAndAPopupAnsweredLateRideAgainAsTheyWere) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  struct Case {
    const char* name;
    const char* ads;
    const char* steps;  // after the first crash's offer has been taken
    const char* says;   // in the re-ride's line
  };
  const Case cases[] = {
      {"the advert closed 2.5 s after its close came up, the next offer declined", "ok",
       "{\"wait\": 9}\n{\"press\": \"Close\"}\n{\"wait\": 5}\n{\"key\": \"Up\", \"hold\": 40, \"overlap\": true}\n"
       "{\"press\": \"adsNo\"}\n",
       "\"crashes\":2,"},
      {"no advert: the popup's fail button pressed half a second after it opened", "nofill",
       "{\"wait\": 2}\n{\"press\": \"popFail\"}\n", "\"crashes\":1,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string session = dir.File("session.jsonl");
    // Full throttle into the traffic until the offer comes, which is taken.
    std::ofstream(session) << "{\"press\": \"privacyPolicyToggle\"}\n{\"key\": \"Up\", \"hold\": 40, \"overlap\": true}\n"
                              "{\"press\": \"adsYes\"}\n"
                           << c.steps << "{\"expect\": \"TotalLabel\", \"text\": \"TOTAL\"}\n{\"wait\": 0.5}\n";
    const std::string env = "HOME=" + dir.path() + " XDG_CONFIG_HOME=" + dir.File("config") + " ";
    ASSERT_EQ(test::RunCommand(env + KESTRIO_BINARY + " --data-dir " + dir.path() + " --size 800x450 --endless --seed 5 --ads " +
                                   c.ads + " --input " + session + " 2>" + dir.File("stderr.txt")),
              0)
        << Slurp(dir.File("stderr.txt"));
    const std::string last = dir.path() + "/replays/last.krpl";
    ASSERT_TRUE(std::filesystem::exists(last)) << Slurp(dir.File("stderr.txt"));
    std::string line;
    EXPECT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + " --headless --data-dir " + dir.path() + " --replay " +
                                   last + " 2>" + dir.File("replay.txt"),
                               &line),
              0)
        << line << Slurp(dir.File("replay.txt"));
    EXPECT_NE(line.find("\"outcome\":\"Failed\""), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
}

// Watching in the window: fast-forward, a pause, the orbit camera turned, a
// restart, then the race to its end; the viewer's keys never reach the race,
// so it rides as recorded, with its continue taken and its advert failing.
TEST(ReplayWindow, TheViewersKeysWatchTheRaceWithoutChangingIt) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  test::TempDir dir;
  ASSERT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + " --headless --data-dir " + dir.path() +
                             " --endless --seed 9 --autopilot --continue accept --ads nofill >/dev/null 2>&1"),
            0);
  const std::string replay = dir.File("watched.krpl");
  std::filesystem::copy_file(dir.path() + "/replays/last.krpl", replay);
  const std::string session = dir.File("viewer.jsonl");
  std::ofstream(session) << "{\"key\": \"F\"}\n{\"wait\": 1}\n{\"key\": \"Space\"}\n{\"wait\": 0.5}\n"
                            "{\"key\": \"Space\"}\n{\"key\": \"C\"}\n{\"key\": \"Left\", \"hold\": 0.5}\n"
                            "{\"key\": \"W\", \"hold\": 0.3}\n{\"wait\": 1}\n{\"key\": \"R\"}\n"
                            "{\"expect\": \"TotalLabel\", \"text\": \"TOTAL\"}\n{\"wait\": 0.5}\n";
  const std::string env = "HOME=" + dir.path() + " XDG_CONFIG_HOME=" + dir.File("config") + " ";
  std::string out;
  EXPECT_EQ(test::RunCommand(env + KESTRIO_BINARY + " --data-dir " + dir.path() + " --size 800x450 --replay " + replay +
                                 " --input " + session + " 2>" + dir.File("stderr.txt"),
                             &out),
            0)
      << out << Slurp(dir.File("stderr.txt"));
  EXPECT_NE(out.find("the replay rode as recorded: {\"outcome\":\"Failed\""), std::string::npos) << out;
  EXPECT_EQ(out.find("rode differently"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(replay), std::filesystem::file_size(dir.path() + "/replays/last.krpl"))
      << "watching keeps no replay of its own";
}

// The result screen's REPLAY: the race just ridden is watched in its own
// window (the script goes on there), rides as recorded, and Escape comes back
// to the game's menu with the profile as the race left it (the coins paid once).
TEST(ReplayWindow, TheResultScreensReplayWatchesTheRaceAndComesBack) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
  ASSERT_NE(test::SharedDisplay(), nullptr);
  test::TempDir dir;
  const std::string session = dir.File("session.jsonl");
  // The wait after the press: the steps after it would still run in the game's last frame.
  std::ofstream(session) << "{\"press\": \"privacyPolicyToggle\"}\n{\"press\": \"loadLevelButton\"}\n"
                            "{\"expect\": \"TotalLabel\", \"text\": \"TOTAL\"}\n{\"press\": \"replayButton\"}\n"
                            "{\"wait\": 0.1}\n{\"key\": \"F\"}\n{\"expect\": \"TotalLabel\", \"text\": \"TOTAL\"}\n"
                            "{\"wait\": 0.5}\n{\"key\": \"Escape\"}\n{\"expect\": \"playerBalance\", \"text\": \"328\"}\n";
  const std::string env = "HOME=" + dir.path() + " XDG_CONFIG_HOME=" + dir.File("config") + " ";
  std::string out;
  EXPECT_EQ(test::RunCommand(env + KESTRIO_BINARY + " --data-dir " + dir.path() + " --size 800x450 --autopilot --input " +
                                 session + " 2>" + dir.File("stderr.txt"),
                             &out),
            0)
      << out << Slurp(dir.File("stderr.txt"));
  EXPECT_NE(out.find("watching the last race"), std::string::npos) << out;
  EXPECT_NE(out.find("the replay rode as recorded: {\"outcome\":\"Completed\",\"mission\":1,"), std::string::npos) << out;
  // Straight back to the menu: no start screen a second time, with its wait.
  const std::string log = Slurp(dir.File("stderr.txt"));
  const std::size_t watched = log.find("the replay rode as recorded");
  ASSERT_NE(watched, std::string::npos) << log;
  EXPECT_EQ(log.find("start screen", watched), std::string::npos) << log;
}

}  // namespace
}  // namespace kestrio
