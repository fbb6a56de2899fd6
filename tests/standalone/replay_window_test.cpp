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

}  // namespace
}  // namespace kestrio
