// The game in a window on its own off-screen X server: the screenshot of an
// autopilot Endless race, its repeatability, the failures a player can meet,
// and real SDL key events reaching the race buttons.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "app/RaceControls.h"
#include "support/DisplayEnvironment.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// Nothing reads this variable; it exists for the registration call that initialises it, which runs
// before main and so before any test starts.
[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(1280, 720);

// The result is a shell command line: stdout is left for RunCommand to capture, while stderr goes
// to stderr.txt in the test's folder. Each run truncates that file, so read it before the next
// Game in the same folder.
std::string Game(const test::TempDir& dir, const std::string& args) {
  return std::string(KESTRIO_BINARY) + " --data-dir " + dir.path() + " " + args + " 2>" + dir.File("stderr.txt");
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a fatal assertion in SetUp keeps the test body from running, so the bodies can
    // count on a display.
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
    ASSERT_NE(test::SharedDisplay(), nullptr);
  }
};

TEST_F(WindowTest, APlainStartOpensTheMenuAndItsScreenshotCountsFromThere) {
  test::TempDir dir;
  const std::string shot = dir.File("menu.png");
  std::string out;
  const int status = test::RunCommand(Game(dir, "--size 800x450 --screenshot " + shot + " --at 1"), &out);
  ASSERT_EQ(status, 0) << out << Slurp(dir.File("stderr.txt"));
  EXPECT_NE(out.find("first menu frame"), std::string::npos) << out;
  EXPECT_NE(out.find("at 1.00 s in the menu"), std::string::npos) << out;
  test::Screenshot s(shot);
  ASSERT_TRUE(s.ok()) << s.error();
  // The header's dark navy bar across the top.
  const int rgb = s.Rgb(400, 10);
  // Rgb packs red into bits 16 to 23 and blue into the low eight. A pixel of 0x101830 has red 16
  // and blue 48, and passes both checks.
  EXPECT_LT((rgb >> 16) & 255, 40);
  EXPECT_GT(rgb & 255, (rgb >> 16) & 255);
}

TEST_F(WindowTest, AnAutopilotEndlessRaceScreenshotShowsTheRoadAndTheBike) {
  test::TempDir dir;
  const std::string shot = dir.File("shot.png");
  std::string out;
  const int status =
      test::RunCommand(Game(dir, "--endless --autopilot --size 800x450 --screenshot " + shot + " --at 10"), &out);
  ASSERT_EQ(status, 0) << out << Slurp(dir.File("stderr.txt"));
  EXPECT_NE(out.find("first race frame"), std::string::npos) << out;
  EXPECT_NE(out.find("at 10.00 s of race time"), std::string::npos) << out;

  test::Screenshot s(shot);
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s.width(), 800);
  EXPECT_EQ(s.height(), 450);
  auto px = [&](int x, int y) { return s.Rgb(x, y); };
  // Not a flat picture: many colours, sky above and tarmac below.
  std::set<int> colours;
  // The mask keeps the top four bits of each channel, so slight shading does not count as a new
  // colour: 0x3A3B3C and 0x35363F both become 0x303030.
  for (int y = 0; y < s.height(); y += 3)
    for (int x = 0; x < s.width(); x += 3) colours.insert(px(x, y) & 0xF0F0F0);
  EXPECT_GT(colours.size(), 60u);
  const int sky = px(400, 10), road = px(400, 300);
  EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;  // bluer than red
  const int rr = (road >> 16) & 0xFF, rg = (road >> 8) & 0xFF, rb = road & 0xFF;
  EXPECT_LT(std::abs(rr - rb), 40) << std::hex << road;  // grey
  EXPECT_LT(std::abs(rr - rg), 40) << std::hex << road;
  // The bike fills the lower middle: darker and more varied than the tarmac beside it.
  std::set<int> middle, side;
  // Both patches give 70 rows of 20 samples, so their colour counts compare directly. With 8
  // colours at the side, the middle needs at least 14.
  for (int y = 300; y < 440; y += 2) {
    for (int x = 380; x < 420; x += 2) middle.insert(px(x, y) & 0xF0F0F0);
    for (int x = 80; x < 120; x += 2) side.insert(px(x, y) & 0xF0F0F0);
  }
  EXPECT_GT(middle.size(), side.size() + 5);
}

TEST_F(WindowTest, TheSameSeedTakesTheSamePicture) {
  // Each run gets its own data folder, so the second cannot start from a save the first left
  // behind.
  test::TempDir a, b;
  const std::string args = "--endless --autopilot --seed 7 --size 640x360 --at 4 --screenshot ";
  ASSERT_EQ(test::RunCommand(Game(a, args + a.File("s.png"))), 0) << Slurp(a.File("stderr.txt"));
  ASSERT_EQ(test::RunCommand(Game(b, args + b.File("s.png"))), 0) << Slurp(b.File("stderr.txt"));
  const std::string one = Slurp(a.File("s.png")), two = Slurp(b.File("s.png"));
  // Two missing pictures would both read as empty and compare equal; the size check rules that
  // out.
  ASSERT_GT(one.size(), 1000u);
  // Comparing inside EXPECT_TRUE keeps raw PNG bytes out of the failure message.
  EXPECT_TRUE(one == two) << "two runs of one seed drew different frames";
}

TEST_F(WindowTest, ALockedMissionOrAMissingDisplayEndsWithAReason) {
  test::TempDir dir;
  const std::string shot = dir.File("locked.png");
  // Status 2 marks the refused race, as opposed to 1 below for a display that cannot be opened.
  EXPECT_EQ(test::RunCommand(Game(dir, "--race 9 --screenshot " + shot + " --at 1")), 2);
  EXPECT_NE(Slurp(dir.File("stderr.txt")).find("locked"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(shot));

  // Game starts with the binary's path, so env can go in front of it. The variables are removed
  // for that child alone; this process keeps its display.
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Game(dir, "--endless");
  EXPECT_EQ(test::RunCommand(noDisplay), 1);
  EXPECT_NE(Slurp(dir.File("stderr.txt")).find("--headless"), std::string::npos) << Slurp(dir.File("stderr.txt"));
}

TEST_F(WindowTest, RealKeyEventsPressTheRaceButtonsAndEscapeIsTheBackKey) {
  Engine engine;
  WindowConfig wc;
  wc.vsync = false;
  Window window(engine, wc);
  ASSERT_TRUE(window.ok()) << window.error();
  // SDL_PushEvent copies the event into the queue, so a local is enough. Nothing reaches the input
  // until PumpEvents runs.
  auto key = [&](SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window.windowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    SDL_PushEvent(&e);
  };
  struct Case {
    SDL_Scancode sc;
    ControlState expected;
  };
  const Case cases[] = {{SDL_SCANCODE_UP, {true, false, false, false}},  {SDL_SCANCODE_W, {true, false, false, false}},
                        {SDL_SCANCODE_SPACE, {false, true, false, false}}, {SDL_SCANCODE_S, {false, true, false, false}},
                        {SDL_SCANCODE_A, {false, false, true, false}},   {SDL_SCANCODE_RIGHT, {false, false, false, true}}};
  // Each key is released and checked against an all-false state before the next, so no press
  // carries over into another case.
  for (const Case& c : cases) {
    key(c.sc, true);
    window.PumpEvents();
    EXPECT_EQ(ReadControls(window.input()), c.expected) << SDL_GetScancodeName(c.sc);
    key(c.sc, false);
    window.PumpEvents();
    EXPECT_EQ(ReadControls(window.input()), ControlState{});
  }
  // The back flag lasts for one pump: it is true after the pump that delivers the press and false
  // after the following one.
  key(SDL_SCANCODE_ESCAPE, true);
  window.PumpEvents();
  EXPECT_TRUE(engine.device().backPressedThisFrame);
  key(SDL_SCANCODE_ESCAPE, false);
  window.PumpEvents();
  EXPECT_FALSE(engine.device().backPressedThisFrame);
}

}  // namespace
}  // namespace kestrio
