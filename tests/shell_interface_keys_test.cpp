// The keyboard and the game controller in a race through the HUD's own
// widgets: the focus, the back key, pausing, the app going to the
// background, leaving a race, the crash rumble and the steering guide.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "platform/AdService.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "services/AdsManager.h"
#include "services/Services.h"
#include "data/SettingsManager.h"
#include "app/InterfaceKeys.h"
#include "app/RaceControls.h"
#include "support/HudFixture.h"

namespace kestrio {
namespace {

using test::HudFlags;
using test::Mission;
using test::RaceFixture;
using test::Shown;
using test::StartHud;
using test::Text;
using GS = Enums::GameState;
using MS = Enums::MissionState;
using MT = Enums::MissionType;

// A race played with keys and a pad only, the way the app feeds them.
struct KeyRace {
  RaceFixture race{3, 6};
  UiEventSystem events{race.engine()};
  Services services;  // what the app holds: filled once the race has made them
  InterfaceKeys keys{race.engine(), events, &services, SettingsManager::Instance()};
  Input in;

  KeyRace() {
    race.engine().device().screenWidth = 1280;
    race.engine().device().screenHeight = 720;
    in.mutableController().connected = true;
  }
  DeviceState& device() { return race.engine().device(); }
  void Frame() {
    if (!services.ads) services = Services::Find(race.engine());
    keys.Frame(in);
    race.Frame();
    in.BeginFrame();
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) Frame();
  }
  void Tap(Key k) {
    in.SetKey(k, true);
    if (k == Key::Escape) device().backPressedThisFrame = true;  // as the window reports it
    Frame();
    in.SetKey(k, false);
    Frame();
  }
  void Pad(ButtonState ControllerState::*button) {
    ControllerState& pad = in.mutableController();
    in.SetControllerButton(pad.*button, true);
    if (button == &ControllerState::b) device().backPressedThisFrame = true;  // the window reports B as back
    Frame();
    in.SetControllerButton(pad.*button, false);
    Frame();
  }
  std::string Focused() {
    const GameObject* o = keys.focus().focusedObject();
    return o ? o->name() : "";
  }
  // Walks the focus with the arrows until it reaches `name`; false when no
  // sequence of a dozen moves gets there.
  bool FocusOn(const std::string& name) {
    if (Focused() == name) return true;
    for (Key k : {Key::Down, Key::Down, Key::Down, Key::Right, Key::Right, Key::Right, Key::Up, Key::Up, Key::Up,
                  Key::Left, Key::Left, Key::Left, Key::Down, Key::Down}) {
      Tap(k);
      if (Focused() == name) return true;
    }
    return false;
  }
  std::set<std::string> Reachable() {
    std::set<std::string> names;
    for (const UiFocus::Candidate& c : keys.focus().Candidates()) names.insert(c.object->name());
    return names;
  }
};

// A career where mission 1 is open and mission 2 needs more power than the bike has.
void UnderPoweredNext(RaceFixture& race) {
  race.base().stats.level = 1;
  for (int i = 0; i < race.missions().missionCount(); ++i) {
    MissionData& m = race.missionRecord(i);
    m.state = i < 1 ? MS::Completed : (i == 1 ? MS::Unlocked : MS::Locked);
    m.neededPower = 0;
    m.recommendedPower = 0;
  }
  for (BikeData& b : race.bikes().collection.bdata) b.unlockLevel = 99;
  race.bikeRecord(0).ui_speed = 100;
  race.missionRecord(2).neededPower = 120;
  race.missionRecord(2).recommendedPower = 130;
}

TEST(InterfaceKeys, TheResultScreenIsLeftOnlyThroughItsOwnButtons) {
  KeyRace k;
  UnderPoweredNext(k.race);
  k.race.ux().tut = true;
  k.race.StartRace(1);
  k.Seconds(2.5);
  GameManager* race = &k.race.gm();
  race->GameOver(GS::Completed);
  k.Seconds(1.6);  // the screen has arrived
  HUDManager& hud = k.race.hud();

  // Escape, Enter and Start neither quit nor start another race: the first
  // key only shows the focus.
  k.Tap(Key::Escape);
  k.Tap(Key::Enter);
  k.Pad(&ControllerState::start);
  k.Seconds(1);
  EXPECT_FALSE(k.device().quitRequested);
  EXPECT_EQ(GameManager::Instance(), race);
  EXPECT_EQ(hud.result.homeCalls + hud.result.nextMissionCalls, 0);
  EXPECT_TRUE(k.keys.focus().ringShown());
  EXPECT_NE(k.Focused(), "");

  // The keys reach the screen's buttons, and NEXT does what a tap does: the
  // power check refuses the under-powered bike.
  const std::set<std::string> reachable = k.Reachable();
  EXPECT_TRUE(reachable.count("home") && reachable.count("next") && reachable.count("xDouble"));
  ASSERT_TRUE(k.FocusOn("next"));
  k.Tap(Key::Enter);
  k.Seconds(0.6);
  EXPECT_TRUE(hud.popups.powerPopup.open());
  EXPECT_EQ(GameManager::Instance(), race);
  EXPECT_EQ(hud.result.nextMissionCalls, 0);
  // A popup on top takes the keys: only its own buttons can be focused.
  for (const std::string& name : k.Reachable()) EXPECT_NE(name, "home") << name;
  // The back key closes it, and the result screen is back.
  k.Tap(Key::Escape);
  k.Seconds(0.6);
  EXPECT_FALSE(hud.popups.powerPopup.open());
  EXPECT_TRUE(k.Reachable().count("home"));
}

TEST(InterfaceKeys, TheBackKeyPausesARaceAndClosesThePauseMenu) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100));
  k.Seconds(2.5);
  HUDManager& hud = k.race.hud();
  // On the road the pad's B brakes; it is no back key there.
  k.Pad(&ControllerState::b);
  EXPECT_EQ(k.race.gm().gameState, GS::Running);
  EXPECT_FALSE(hud.pause.pauseMenu.open());

  k.Tap(Key::Escape);
  EXPECT_EQ(k.race.gm().gameState, GS::Paused);
  EXPECT_TRUE(hud.pause.pauseMenu.open());
  // On the pause menu the keys move among its buttons only.
  for (const std::string& name : k.Reachable())
    EXPECT_TRUE(name == "pauseContinue" || name == "pauseHome" || name == "pauseRetry" || name == "pauseControls")
        << name;
  // B is the back key off the road: it closes the menu, the countdown resumes.
  k.Seconds(0.6);
  k.Pad(&ControllerState::b);
  EXPECT_FALSE(hud.pause.pauseMenu.open());
  k.Seconds(3.7);
  EXPECT_EQ(k.race.gm().gameState, GS::Running);
}

TEST(InterfaceKeys, TheRingShowsAfterKeysAndHidesOnATouch) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100));
  k.Seconds(2.5);
  k.Tap(Key::P);
  k.Seconds(0.6);
  EXPECT_FALSE(k.keys.focus().ringShown());  // P is no navigation: nothing shows yet
  k.Tap(Key::Down);
  EXPECT_TRUE(k.keys.focus().ringShown());
  EXPECT_EQ(k.device().lastInput, InputDevice::Keyboard);
  const std::string focused = k.Focused();
  EXPECT_EQ(focused, "pauseContinue");  // the top of the menu
  // A touch anywhere: the ring goes, the focus stays for the next key.
  k.in.TouchDown(4, {20, 700});
  k.Frame();
  k.in.TouchUp(4, {20, 700});
  k.Frame();
  EXPECT_FALSE(k.keys.focus().ringShown());
  EXPECT_EQ(k.device().lastInput, InputDevice::Pointer);
  k.Tap(Key::Enter);  // shows where the focus is, presses nothing
  EXPECT_TRUE(k.keys.focus().ringShown());
  EXPECT_TRUE(k.race.hud().pause.pauseMenu.open());
  EXPECT_EQ(k.Focused(), focused);
  k.Pad(&ControllerState::dpadDown);
  EXPECT_EQ(k.device().lastInput, InputDevice::Controller);
  EXPECT_NE(k.Focused(), focused);
}

// P and Start are the pause button: they pause when a tap on it would.
TEST(InterfaceKeys, POrStartPausesOnlyWhereThePauseButtonWould) {
  enum class When { Running, ButtonHidden, Countdown, Offer, Result, EndlessCrash };
  struct Case {
    When when;
    bool pauses;
  };
  for (const Case c : {Case{When::Running, true}, Case{When::ButtonHidden, false}, Case{When::Countdown, true},
                       Case{When::Offer, false}, Case{When::Result, false}, Case{When::EndlessCrash, false}}) {
    SCOPED_TRACE(static_cast<int>(c.when));
    for (bool pad : {false, true}) {
      KeyRace k;
      HudFlags flags;
      // A new player's first race: the guides still hide the pause button.
      if (c.when == When::ButtonHidden) flags = HudFlags{false, false, true, true, false};
      StartHud(k.race, Mission(MT::Ride, 50, 100), flags, 0, c.when == When::EndlessCrash);
      k.race.hud().continueChoice = HUDManager::ContinueChoice::None;  // the player answers
      k.Seconds(c.when == When::ButtonHidden ? 8 : 2.5);
      if (c.when == When::Offer) k.race.gm().GameOver(GS::Continue);
      if (c.when == When::Result) k.race.gm().GameOver(GS::Failed);
      if (c.when == When::EndlessCrash) k.race.bike().StartCrash();
      if (c.when == When::Countdown) {
        k.race.hud().PauseGame(true);
        k.Seconds(0.6);
        k.race.hud().PauseGame(false);
        k.Seconds(0.6);
        ASSERT_TRUE(k.race.hud().pause.timeCounter);
      }
      k.Seconds(0.7);
      const GS before = k.race.gm().gameState;
      if (pad) k.Pad(&ControllerState::start);
      else k.Tap(Key::P);
      EXPECT_EQ(static_cast<bool>(k.race.hud().pause.pauseMenu.open()), c.pauses);
      EXPECT_EQ(k.race.gm().gameState, c.pauses ? GS::Paused : before);
      if (c.when == When::Countdown) {
        k.Seconds(4);
        EXPECT_EQ(k.race.gm().gameState, GS::Paused) << "the countdown was stopped";
      }
      if (c.when != When::EndlessCrash) continue;
      // The crash goes on to its continue offer, untouched.
      k.Seconds(4);
      EXPECT_EQ(k.race.gm().gameState, GS::Continue);
      EXPECT_TRUE(k.race.hud().pause.ads.open());
    }
  }
}

TEST(InterfaceKeys, PAgainOnThePauseMenuResumesThroughItsButton) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100));
  k.Seconds(2.5);
  k.Tap(Key::P);
  k.Seconds(0.6);
  ASSERT_TRUE(k.race.hud().pause.pauseMenu.open());
  k.Tap(Key::P);
  EXPECT_FALSE(k.race.hud().pause.pauseMenu.open());
  k.Seconds(3.7);
  EXPECT_EQ(k.race.gm().gameState, GS::Running);
}

// A pause that was open when the race ended (an Endless crash whose routine
// ran on under the menu) gives way to the race's end: the countdown never
// puts a finished race back on the road.
TEST(InterfaceKeys, ARaceThatEndsWhilePausedKeepsItsOfferAndResult) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100), HudFlags{}, 0, true);
  k.race.hud().continueChoice = HUDManager::ContinueChoice::None;  // the player answers
  k.Seconds(2.5);
  HUDManager& hud = k.race.hud();
  hud.PauseGame(true);
  k.race.gm().GameOver(GS::Continue);
  k.Seconds(0.7);
  EXPECT_FALSE(hud.pause.pauseMenu.open());
  EXPECT_TRUE(hud.pause.ads.open());
  hud.PauseGame(false);  // a late resume from the menu's button
  hud.pause.AdsNo();
  k.Seconds(4);
  EXPECT_EQ(k.race.gm().gameState, GS::Failed);
  EXPECT_FALSE(hud.pause.timeCounter);
}

TEST(InterfaceKeys, GoingToTheBackgroundShowsThePauseMenuAndKeepsItOnReturn) {
  enum class When { Running, Countdown };
  for (When when : {When::Running, When::Countdown}) {
    SCOPED_TRACE(static_cast<int>(when));
    KeyRace k;
    StartHud(k.race, Mission(MT::Ride, 50, 100));
    k.Seconds(2.5);
    HUDManager& hud = k.race.hud();
    if (when == When::Countdown) {
      hud.PauseGame(true);
      k.Seconds(0.6);
      hud.PauseGame(false);
      k.Seconds(1.5);
      ASSERT_TRUE(hud.pause.timeCounter);
    }
    k.race.engine().NotifyAppPause(true);
    k.Seconds(1);  // the game clock stands still; the menu arrives all the same
    EXPECT_TRUE(hud.pause.pauseMenu.open());
    EXPECT_FLOAT_EQ(hud.pause.pauseMenu.panel->alpha, 1);
    EXPECT_FLOAT_EQ(hud.pause.pauseMenu.box->anchoredPosition().y, 0);
    EXPECT_FALSE(hud.pause.timeCounter);
    k.race.engine().NotifyAppPause(false);
    k.Seconds(5);
    EXPECT_TRUE(hud.pause.pauseMenu.open());
    EXPECT_EQ(k.race.gm().gameState, GS::Paused);
  }
}

int SavedCoins(KeyValueStore& store) {
  const std::string save = store.GetString("save").value_or("");
  std::smatch m;
  if (!std::regex_search(save, m, std::regex("\"reward\": (-?[0-9]+)"))) return -1;
  return std::stoi(m[1]);
}

double SavedKm(KeyValueStore& store) {
  const std::string save = store.GetString("save").value_or("");
  std::smatch m;
  if (!std::regex_search(save, m, std::regex("\"distance\": (-?[0-9.eE+-]+)"))) return -1;
  return std::stod(m[1]);
}

TEST(InterfaceKeys, EveryWayOfLeavingARacePaysTheSame) {
  enum class Leave { HomeFromPause, CloseWhilePaused, CloseWhileRunning, CloseDuringOffer };
  // Also once the road has moved back under the bike: the distance is along the road.
  for (const double origin : {0.0, 5000.0}) {
  SCOPED_TRACE(origin);
  int paid[4] = {};
  for (Leave how : {Leave::HomeFromPause, Leave::CloseWhilePaused, Leave::CloseWhileRunning, Leave::CloseDuringOffer}) {
    SCOPED_TRACE(static_cast<int>(how));
    RaceFixture race;
    StartHud(race, Mission(MT::Ride, 50, 100));
    race.Seconds(2.5);
    const int before = race.base().stats.reward;
    const double kmBefore = race.base().stats.distance;
    race.bike().originZ = origin;
    race.Place(0, 1234);  // 1.23 km: 19 coins; 6.23 km: 105
    race.bike().overtakeCount = 3;  // 15
    race.bike().highspeedTime = 10;  // 10
    switch (how) {
      case Leave::HomeFromPause:
        race.hud().PauseGame(true);
        race.hud().result.HomeScreen(true);
        break;
      case Leave::CloseWhilePaused: race.hud().PauseGame(true); break;
      case Leave::CloseDuringOffer: race.gm().GameOver(GS::Continue); break;
      case Leave::CloseWhileRunning: break;
    }
    race.engine().Quit();  // the window closes
    paid[static_cast<int>(how)] = SavedCoins(race.store()) - before;
    EXPECT_NEAR(SavedKm(race.store()) - kmBefore, (origin + 1234) / 1000, 0.001) << "the ride in the lifetime figures";
  }
  for (int p : paid) EXPECT_EQ(p, origin == 0 ? 44 : 119);
  }
}

TEST(InterfaceKeys, TheRumbleFollowsEachCrashOnce) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  CrashRumble rumble;
  EXPECT_FALSE(rumble.Crashed(&race.gm()));
  race.bike().StartCrash();
  EXPECT_TRUE(rumble.Crashed(&race.gm()));
  race.Frame();
  EXPECT_FALSE(rumble.Crashed(&race.gm()));
  EXPECT_FALSE(rumble.Crashed(nullptr));  // the race left
}

TEST(InterfaceKeys, TheSteeringGuideNamesTheLastDeviceUsed) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100), HudFlags{false, false, true, true});
  HUDManager& hud = k.race.hud();
  for (int i = 0; i < 20 * 60 && !Shown(hud.tutorial.tilt); ++i) k.Frame();
  ASSERT_TRUE(Shown(hud.tutorial.tilt));
  const UiText* text = hud.tutorial.tilt->GetComponentInChildren<UiText>();
  const std::string touch = text->text();
  EXPECT_EQ(touch, "Hold the arrows to steer");
  k.Tap(Key::Left);
  EXPECT_EQ(Text(text), Tutorial::kSteerKeysText);
  EXPECT_EQ(Text(text), "Press \u2190 \u2192 to steer");
  ControllerState& pad = k.in.mutableController();
  pad.leftStickX = -0.8f;
  k.Frame();
  k.Frame();
  EXPECT_EQ(Text(text), Tutorial::kSteerStickText);
  pad.leftStickX = 0;
  k.in.TouchDown(3, {640, 360});
  k.Frame();
  k.Frame();
  EXPECT_EQ(Text(text), touch);
}

// The pedal guides too: a keyboard player is told the arrow keys, a pad
// player the triggers, a finger the pedals.
TEST(InterfaceKeys, ThePedalGuidesNameTheKeysOrTriggersUsedLast) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100), HudFlags{false, false, true, true});
  HUDManager& hud = k.race.hud();
  for (int i = 0; i < 20 * 60 && !Shown(hud.tutorial.accTG); ++i) k.Frame();
  ASSERT_TRUE(Shown(hud.tutorial.accTG));
  const UiText* acc = hud.tutorial.accTG->GetComponentInChildren<UiText>();
  const std::string touch = acc->text();
  k.Tap(Key::Up);
  EXPECT_EQ(Text(acc), Tutorial::kAccKeysText);
  k.Pad(&ControllerState::a);
  EXPECT_EQ(Text(acc), Tutorial::kAccPadText);
  k.in.TouchDown(3, {640, 360});
  k.Frame();
  k.Frame();
  EXPECT_EQ(Text(acc), touch);
  k.Tap(Key::Down);
  for (int i = 0; i < 20 * 60 && !Shown(hud.tutorial.brkTG); ++i) k.Frame();
  ASSERT_TRUE(Shown(hud.tutorial.brkTG));
  EXPECT_EQ(Text(hud.tutorial.brkTG->GetComponentInChildren<UiText>()), Tutorial::kBrkKeysText);
}

// The pedals and arrows are for fingers and the mouse: a key or a pad takes
// them off the screen for the race, the next touch brings them back.
TEST(InterfaceKeys, TouchControlsGiveWayToKeysAndPadsAndComeBackOnATouch) {
  KeyRace k;
  StartHud(k.race, Mission(MT::Ride, 50, 100));
  HUDManager& hud = k.race.hud();
  k.Frame();
  const auto controls = [&] {
    return Shown(&hud.race.accelerator->gameObject()) && Shown(&hud.race.brake->gameObject()) && Shown(hud.race.steerButtons);
  };
  ASSERT_TRUE(controls()) << "a new player may be on a touch screen";
  k.Tap(Key::Up);
  EXPECT_FALSE(Shown(&hud.race.accelerator->gameObject()));
  EXPECT_FALSE(Shown(&hud.race.brake->gameObject()));
  EXPECT_FALSE(Shown(hud.race.steerButtons));
  k.in.TouchDown(3, {640, 360});
  k.Frame();
  k.in.TouchUp(3, {640, 360});
  k.Frame();
  EXPECT_TRUE(controls());
  k.Pad(&ControllerState::a);
  EXPECT_FALSE(Shown(&hud.race.accelerator->gameObject()));
}

}  // namespace
}  // namespace kestrio
