#pragma once
// What the app does each frame with the player's keys and game controller,
// besides the HUD's own buttons (pointers reach those through the interface
// event system): the race buttons, pause and resume, the next race and quit.
// The window and headless scripted runs share it, so a script plays the same
// in both.
#include "shell/RaceControls.h"

namespace kestrio {

class Engine;
class GameManager;
class Input;
struct Options;

class PlayerLoop {
 public:
  // chatty: say on stdout what the keys do (the window).
  PlayerLoop(const Options& opts, bool chatty) : opts_(opts), chatty_(chatty) {}

  // After the frame's input is in, before the engine steps. False: the
  // player quit (the frame is not run).
  bool BeforeStep(Engine& engine, Input& input);

 private:
  const Options& opts_;
  bool chatty_;
  RaceControls controls_;
  const GameManager* configured_ = nullptr;
  bool ended_ = false, nextRequested_ = false;
};

// After a race: Endless runs again; a completed mission moves on to the next
// open one; anything else is ridden again.
void StartNextRace(Engine& engine, bool chatty);

}  // namespace kestrio
