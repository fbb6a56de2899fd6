// Keys and game controllers in a real window on an off-screen X server: a
// controller plugged in mid-race (SDL's virtual joystick, so its events come
// through SDL's own queue and mapping), the window losing its focus, and play
// sessions with keys or pad controls only whose focus ring is in the picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "hud/HUDManager.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "support/DisplayEnvironment.h"
#include "support/HudFixture.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(1280, 720);

using GS = Enums::GameState;

class KeysWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window tests skipped";
    ASSERT_NE(test::SharedDisplay(), nullptr);
  }
};

TEST_F(KeysWindow, AControllerPluggedInMidRaceIsReadAndUnpluggedLetsGo) {
  test::RaceFixture race;
  test::StartHud(race, test::Mission(Enums::MissionType::Ride, 50, 100));
  WindowConfig wc;
  wc.vsync = false;
  wc.hidden = true;
  // A hidden window never has the focus, and SDL drops pad input for a window
  // without it (which the game wants: it is paused then).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Window window(race.engine(), wc);
  ASSERT_TRUE(window.ok()) << window.error();
  auto frame = [&] {
    window.PumpEvents();
    race.engine().Step(1.0f / 60.0f);
  };
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_EQ(race.gm().gameState, GS::Running);
  EXPECT_FALSE(window.input().controller().connected);

  // Plugged in mid-race: a game controller with SDL's own button layout.
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  frame();
  ASSERT_TRUE(window.input().controller().connected);

  struct Press {
    SDL_GameControllerButton button;
    ButtonState ControllerState::*state;
  };
  for (const Press p : {Press{SDL_CONTROLLER_BUTTON_A, &ControllerState::a},
                        Press{SDL_CONTROLLER_BUTTON_START, &ControllerState::start},
                        Press{SDL_CONTROLLER_BUTTON_DPAD_DOWN, &ControllerState::dpadDown},
                        Press{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &ControllerState::rightShoulder}}) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(p.button));
    SDL_JoystickSetVirtualButton(joystick, p.button, 1);
    frame();
    EXPECT_TRUE((window.input().controller().*p.state).pressed);
    SDL_JoystickSetVirtualButton(joystick, p.button, 0);
    frame();
    EXPECT_FALSE((window.input().controller().*p.state).held);
  }
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
  frame();
  EXPECT_GT(window.input().controller().rightTrigger, 0.9f);
  EXPECT_LT(window.input().controller().leftStickX, -0.9f);
  window.Rumble(0.5f, 0.5f, 100);  // a pad without motors takes it quietly

  // Pulled out with the trigger held: nothing stays held.
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
  frame();
  EXPECT_FALSE(window.input().controller().connected);
  EXPECT_EQ(window.input().controller().rightTrigger, 0);
  EXPECT_EQ(race.gm().gameState, GS::Running);
}

// The player's own mappings (gamecontrollerdb.txt in the data folder, which
// the game passes as WindowConfig::controllerMappings) add to SDL's database.
TEST_F(KeysWindow, ThePlayersMappingFileAddsPadsToSdlsDatabase) {
  test::TempDir dir;
  const char* guid = "03000000aabb0000ccdd000000000000";
  std::ofstream(dir.File("gamecontrollerdb.txt"))
      << "# a pad SDL does not know\n"
      << guid << ",Workshop Pad,a:b1,b:b0,x:b3,y:b2,start:b9,back:b8,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,"
      << "dpright:h0.2,leftx:a0,lefty:a1,lefttrigger:b6,righttrigger:b7,platform:Linux,\n";
  Engine engine;
  WindowConfig wc;
  wc.hidden = true;
  wc.vsync = false;
  wc.controllerMappings = dir.File("gamecontrollerdb.txt");
  Window window(engine, wc);
  ASSERT_TRUE(window.ok()) << window.error();
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
  ASSERT_NE(mapping, nullptr);
  EXPECT_NE(std::string(mapping).find("Workshop Pad"), std::string::npos);
  SDL_free(mapping);
  // SDL's own database is there too.
  EXPECT_GT(SDL_GameControllerNumMappings(), 100);
}

// A file far larger than any real database keeps its first mappings, leaves
// the rest out and says so, rather than holding the window's start.
TEST_F(KeysWindow, AHugeMappingFileKeepsItsFirstMappingsAndWarns) {
  test::TempDir dir;
  const char* first = "03000000aabb0000ccdd000000000001";
  const char* last = "03000000aabb0000ccdd000000000002";
  const std::string buttons = ",a:b1,b:b0,start:b9,leftx:a0,lefty:a1,platform:Linux,\n";
  {
    std::ofstream out(dir.File("gamecontrollerdb.txt"));
    out << first << ",First Pad" << buttons;
    char guid[40];
    for (int i = 0; i < 6000; ++i) {
      std::snprintf(guid, sizeof guid, "05000000%08x0000%012x", i, i);
      out << guid << ",Filler " << i << buttons;
    }
    out << last << ",Last Pad" << buttons;
  }
  Engine engine;
  WindowConfig wc;
  wc.hidden = true;
  wc.vsync = false;
  wc.controllerMappings = dir.File("gamecontrollerdb.txt");
  log::CaptureForTests(true);
  {
    Window window(engine, wc);
    ASSERT_TRUE(window.ok()) << window.error();
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(first));
    ASSERT_NE(mapping, nullptr);
    SDL_free(mapping);
    EXPECT_EQ(SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(last)), nullptr);
  }
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("1002 more left out"), std::string::npos) << logged;
}

TEST_F(KeysWindow, LosingTheFocusShowsThePauseMenuHoldsTheSoundAndKeepsTheMenuOnReturn) {
  test::RaceFixture race;
  test::StartHud(race, test::Mission(Enums::MissionType::Ride, 50, 100));
  WindowConfig wc;
  wc.vsync = false;
  Window window(race.engine(), wc);
  ASSERT_TRUE(window.ok()) << window.error();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      window.PumpEvents();
      race.engine().Step(1.0f / 60.0f);
    }
  };
  auto focus = [&](bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window.windowId();
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
  };
  frames(150);
  ASSERT_EQ(race.gm().gameState, GS::Running);
  HUDManager& hud = race.hud();

  focus(false);
  frames(60);
  EXPECT_TRUE(window.paused());
  EXPECT_TRUE(AudioSystem::Current().suspended());
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_TRUE(hud.pause.pauseMenu.open());
  EXPECT_FLOAT_EQ(hud.pause.pauseMenu.panel->alpha, 1);  // not a frozen picture: the menu is up

  focus(true);
  frames(300);
  EXPECT_FALSE(window.paused());
  EXPECT_FALSE(AudioSystem::Current().suspended());
  EXPECT_TRUE(hud.pause.pauseMenu.open());  // the player resumes when ready
  EXPECT_EQ(race.gm().gameState, GS::Paused);
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int RunGame(const test::TempDir& dir, const std::string& args) {
  return test::RunCommand(std::string(KESTRIO_BINARY) + " --data-dir " + dir.path() + " --size 1280x720 " + args +
                          " 2>" + dir.File("stderr.txt"));
}

int SavedInt(const test::TempDir& dir, const std::string& key, const std::string& field) {
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  if (!store) return -1;
  const std::string text = store->GetString(key).value_or("");
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("\"" + field + "\": (-?[0-9]+)"))) return -1;
  return std::stoi(m[1]);
}

// The ring's colour, within what blending and scaling leave of it, at a
// pixel or one of its neighbours.
bool RingNear(const test::Screenshot& shot, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= shot.width() || py >= shot.height()) continue;
      const unsigned char* p = shot.Pixel(px, py);
      if (p[0] > 220 && p[1] > 170 && p[1] < 240 && p[2] < 110) return true;
    }
  return false;
}

// tests/play/pad_whole_game.jsonl played into the window: every pad control
// goes through SDL's event queue as a real controller's would, and the run
// ends with the save the headless case expects. Two pictures on the way show
// the focus ring: on the menu's PLAY button and on the result screen's x2.
TEST_F(KeysWindow, APadOnlySessionThroughTheWindowsQueueWithTheFocusRingInThePictures) {
  test::TempDir dir;
  std::ifstream in(std::string(KESTRIO_PLAY_DIR) + "/pad_whole_game.jsonl");
  ASSERT_TRUE(in.good());
  const std::string menuShot = dir.File("focus_menu.png"), resultShot = dir.File("focus_result.png");
  std::string session, line;
  int downs = 0, rights = 0;
  while (std::getline(in, line)) {
    session += line + "\n";
    // A picture goes with the frame it is taken in: the waits keep the
    // next press out of it.
    if (line == "{\"pad\": \"DpadDown\"}" && ++downs == 2)
      session += "{\"wait\": 0.2}\n{\"screenshot\": \"" + menuShot + "\"}\n{\"wait\": 0.2}\n";
    if (line == "{\"pad\": \"DpadRight\"}" && ++rights == 1)
      session += "{\"wait\": 0.2}\n{\"screenshot\": \"" + resultShot + "\"}\n{\"wait\": 0.2}\n";
  }
  std::ofstream(dir.File("session.jsonl")) << session;
  ASSERT_EQ(RunGame(dir, "--size 640x360 --autopilot --seed 1 --input " + dir.File("session.jsonl")), 0)
      << Slurp(dir.File("stderr.txt"));
  EXPECT_EQ(SavedInt(dir, "save", "reward"), 656);
  EXPECT_EQ(SavedInt(dir, "save", "count"), 1);

  // At 640x360 the layouts are half their 1280x720 size; the ring stands
  // 6 px out from its widget and is 4 px wide.
  test::Screenshot menu(menuShot);
  ASSERT_TRUE(menu.ok()) << menu.error();
  EXPECT_TRUE(RingNear(menu, 492, 335));  // left of PLAY (x 500..626, y 316..353)
  EXPECT_TRUE(RingNear(menu, 563, 308));  // above it
  EXPECT_FALSE(RingNear(menu, 120, 335));  // the missions button has none

  test::Screenshot result(resultShot);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(RingNear(result, 257, 306));  // left of x2 (x 265..375, y 286..326)
  EXPECT_TRUE(RingNear(result, 383, 306));  // right of it
  EXPECT_FALSE(RingNear(result, 480, 306));  // NEXT has none
}

}  // namespace
}  // namespace kestrio
