#pragma once
// The race scene "GameLevel": the race flow manager with its input (and the
// autopilot when asked), the HUD, the sound manager, the main camera, the
// crash head, the bike models and then the road world.
#include <string>

#include "data/Enums.h"
#include "data/GameData.h"
#include "services/Services.h"

namespace kestrio {

class Engine;
class RaceInputSource;
struct Replay;

struct GameLevelOptions {
  bool autopilot = false;
  float autopilotMistakes = -1;  // chance per decision of a deliberate slip; negative keeps the default
  bool acceptContinue = false;   // the headless answer to the continue offer: accept, else decline
  bool answerForPlayer = false;  // give that answer in a window too (the command line named it)
  bool advertPays = true;        // whether a rewarded advert pays out
  bool world = true;             // the road world (tests of the bike alone leave it out)
  // What is only seen or heard: the camera and its shake, the crash head, the
  // dash and its gauges, the speed lines, the engine and race sound. Headless
  // runs without a sound file leave it out.
  bool presentation = true;
  // Buttons on the desktop; a window build may choose Tilt when the device has an accelerometer.
  Enums::SteeringType steering = Enums::SteeringType::Button;
  // Watching a replay: the race starts from its start state and the bike
  // rides `input` (which plays it back); nothing is recorded or kept.
  const Replay* replay = nullptr;
  const RaceInputSource* input = nullptr;
  // Otherwise the race is recorded; its replays are kept under this folder (none when empty).
  std::string replaysDir;
};

// Registers "GameLevel" over the data managers `game` (the app's); building it
// registers the "Bikes/<dispName>" models of the catalogue.
void RegisterGameLevelScene(Engine& engine, GameLevelOptions options, const GameData& game);
// The same over the data managers live when the scene is built (tests that make them later).
void RegisterGameLevelScene(Engine& engine, GameLevelOptions options = {});
// The "Bikes/<dispName>" model of every bike of `bikes`' catalogue (none without it).
void RegisterBikeModels(Engine& engine, const BikeManager* bikes, bool presentation = true);
// Creates the run-long service managers when the shell has not (kept across
// scenes); returns the live ones.
Services EnsureServiceManagers(Engine& engine);

}  // namespace kestrio
