/*
 * Turns the frame's keys and pad buttons into menu actions, race actions and steering, before the
 * engine steps. BeforeStep first settles the back key, then notices a new race, announces a
 * finished one, and acts on the menu or the HUD; the race controls are applied last. The flags
 * ended_ and nextRequested_ hold for one race and are cleared when another GameManager appears.
 */
#include "shell/PlayerLoop.h"

#include <cstdio>
#include <string>

#include "data/Enums.h"
#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "menu/MenuManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "race/GameManager.h"
#include "shell/CommandLine.h"
#include "shell/MenuKeys.h"
#include "shell/PopupManager.h"

namespace kestrio {

namespace {

bool Final(const GameManager* gm) {
  return gm && (gm->gameState == Enums::GameState::Completed || gm->gameState == Enums::GameState::Failed);
}

void Say(bool chatty, const std::string& line) {
  log::Info(line);
  if (!chatty) return;
  std::printf("kestrio: %s\n", line.c_str());
  // Flushed so the line shows at once even when stdout is a pipe or a file.
  std::fflush(stdout);
}

}  // namespace

void StartNextRace(Engine& engine, bool chatty) {
  MissionManager* mm = MissionManager::Instance();
  const GameManager* gm = GameManager::Instance();
  if (!mm) return;
  if (mm->_isEndless) {
    Say(chatty, "next race: another Endless run");
  } else {
    // Missions count from 0 here and from 1 in the messages. After completing mission index 3 with
    // nextMission 4 unlocked, curMission becomes 4 and the line says mission 5. The range test
    // must come before the lookup in mdata, because nextMission may lie outside the list.
    const int next = mm->nextMission;
    const bool open = next >= 0 && next < mm->missionCount() &&
                      mm->collection.mdata[static_cast<std::size_t>(next)].state != Enums::MissionState::Locked;
    if (gm && gm->gameState == Enums::GameState::Completed && open && next != mm->curMission) {
      mm->curMission = next;
      Say(chatty, "next race: mission " + std::to_string(next + 1));
    } else {
      Say(chatty, "next race: mission " + std::to_string(mm->curMission + 1) + " again");
    }
  }
  mm->Load();
  // Through the loading screen, as every scene change after the start.
  if (PopupManager* popups = PopupManager::Instance()) popups->LoadScene("GameLevel");
  else engine.LoadScene("GameLevel");
}

bool PlayerLoop::BeforeStep(Engine& engine, Input& in) {
  DeviceState& device = engine.device();
  const ControllerState& pad = in.controller();
  // The pad's B brakes; the platform also reports it as the back key, which
  // here is the pad's Back button instead.
  if (pad.b.pressed && !in.GetKeyDown(Key::Escape) && !in.GetKeyDown(Key::Back)) device.backPressedThisFrame = false;
  // Set after the B button's clearing above, so pressing B and Back in the same frame still counts
  // as back.
  if (pad.back.pressed) device.backPressedThisFrame = true;

  GameManager* gm = GameManager::Instance();
  HUDManager* hud = HUDManager::Instance();
  // A different GameManager means a new race: the controls start from a reset state and the
  // one-time flags open again. Tilt is chosen only in this frame, so a later change of steering
  // during the race is not overwritten.
  if (gm && gm != configured_) {
    configured_ = gm;
    controls_.Reset();
    ended_ = nextRequested_ = false;
    if (device.hasAccelerometer) {
      gm->steering = Enums::SteeringType::Tilt;
      log::Info("steering by tilt: the device has an accelerometer");
    }
  }

  const bool withMenu = engine.HasScene("MainMenu");
  // The result state lasts many frames; ended_ lets the message out once.
  if (Final(gm) && !ended_) {
    ended_ = true;
    Say(chatty_, std::string("race over (") + GameStateName(gm->gameState) + "): Enter for the next race, Escape " +
                     (withMenu ? "for the menu" : "to quit"));
  }
  if (MenuManager* menu = MenuManager::Instance(); menu && !gm) ApplyMenuKeys(in, *menu);
  if (gm && hud) {
    const LoopAction action = ReadLoopAction(in, gm->gameState, hud->pauseMenu);
    if (action == LoopAction::Quit && Final(gm) && withMenu) {
      // The result screen's home button, from the keyboard; the back key itself is for the race.
      device.backPressedThisFrame = false;
      // The flag is shared with the next-race request below, so whichever of home and next race
      // comes first wins and the other is ignored while the scene loads.
      if (!nextRequested_) {
        nextRequested_ = true;
        hud->HomeScreen(false);
      }
    } else if (action == LoopAction::Quit) {
      return false;
    }
    if (action == LoopAction::Pause) {
      log::Info("paused");
      hud->PauseGame(true);
    }
    if (action == LoopAction::Resume) {
      log::Info("resuming after the countdown");
      hud->PauseGame(false);
    }
    // One request per finished race: the load takes a few frames.
    if (action == LoopAction::NextRace && !nextRequested_) {
      nextRequested_ = true;
      StartNextRace(engine, chatty_);
    }
  }

  // With the autopilot option on, the player's controls are not written to the race's input
  // controller; pause, quit and next race above still work.
  if (gm && gm->inputController && !opts_.autopilot) controls_.Apply(ReadControls(in), *gm->inputController);
  return true;
}

}  // namespace kestrio
