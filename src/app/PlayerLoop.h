#pragma once
// What the app does each frame with the player's keys and game controller,
// besides the pointers (which reach the widgets through the interface event
// system): the interface keys (focus, accept, back, pause) and the race
// buttons. The window and headless scripted runs share it, so a script plays
// the same in both.
#include "app/InterfaceKeys.h"
#include "app/RaceControls.h"

namespace kestrio {

class Engine;
class SettingsManager;
class Input;
class UiEventSystem;
struct Options;

class PlayerLoop {
 public:
  // chatty: say on stdout what happens (the window). `events` is the event
  // system the pointers go to, which the focus presses through too.
  // `services`: the run's services, as the app holds them (may fill in later).
  PlayerLoop(const Options& opts, bool chatty, Engine& engine, UiEventSystem& events,
             const Services* services = nullptr, SettingsManager* settings = nullptr)
      : opts_(opts), chatty_(chatty), settings_(settings), keys_(engine, events, services, settings) {}

  // After the frame's input is in and its pointers have reached the event
  // system, before the engine steps. False: the app is quitting.
  bool BeforeStep(Engine& engine, Input& input);

  InterfaceKeys& keys() { return keys_; }

 private:
  const Options& opts_;
  bool chatty_;
  const SettingsManager* settings_;  // the player's race keys
  InterfaceKeys keys_;
  RaceControls controls_;
  uint64_t configured_ = 0;  // the race number of the race the controls were set up for
  bool ended_ = false;
  int steeredLeft_ = 0, steeredRight_ = 0;  // race frames with the bike steered clearly one way
  bool wasRunning_ = false;
};

}  // namespace kestrio
