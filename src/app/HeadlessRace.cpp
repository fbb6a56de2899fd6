#include "app/HeadlessRace.h"

#include <algorithm>
#include <cinttypes>
#include <string>

#include "data/BaseManager.h"
#include "data/Enums.h"
#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Text.h"
#include "sim/BikeController.h"
#include "sim/RaceState.h"
#include "scenes/GameLevelScene.h"
#include "services/AdsManager.h"
#include "app/AudioOut.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "sim/AIManager.h"

namespace kestrio {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kResultSeconds = 3.0;    // the result step and its screen after the end
constexpr double kDefaultLimit = 1800.0;  // a race nobody stops ends here (an Endless run with continues)

const char* TypeName(Enums::MissionType t) {
  switch (t) {
    case Enums::MissionType::Ride: return "Ride";
    case Enums::MissionType::Checkpoint: return "Checkpoint";
    case Enums::MissionType::Overtake: return "Overtake";
    case Enums::MissionType::DistanceOvertake: return "DistanceOvertake";
    case Enums::MissionType::Combo: return "Combo";
    case Enums::MissionType::Endless: return "Endless";
  }
  return "Unknown";
}

bool Final(Enums::GameState s) { return s == Enums::GameState::Completed || s == Enums::GameState::Failed; }

double R2(double v) { return RoundHalfEven(v, 2); }

}  // namespace

int RunHeadlessRace(const Options& opts, Engine& engine) { return RunHeadlessRace(opts, engine, stdout); }

int RunHeadlessRace(const Options& opts, Engine& engine, std::FILE* out) {
  GameData game = GameData::Current();
  return RunHeadlessRace(opts, engine, game, out);
}

int StartHeadlessRace(const Options& opts, Engine& engine, GameData& game) {
  if (const int status = LoadGameData(engine, game)) return status;
  if (!opts.race && !opts.endless) {
    std::fprintf(stderr, "kestrio: choose a race with --race N or --endless\n");
    return 2;
  }

  if (const int status = SelectRace(opts, game)) return status;

  // The run-long managers before the scene, so the ad service gets the --ads fill.
  if (AdsManager* ads = EnsureServiceManagers(engine).ads) ads->mode = AdFillFor(opts);

  RegisterRaceScene(engine, opts, game);
  engine.LoadScene("GameLevel");
  engine.Step(kFrame);  // the scene is built at the end of this frame

  if (!RaceState::Current()) {
    std::fprintf(stderr, "kestrio: the race scene did not start\n");
    return 1;
  }
  return 0;
}

int StartHeadlessRace(const Options& opts, Engine& engine) {
  GameData game = GameData::Current();
  return StartHeadlessRace(opts, engine, game);
}

int RunHeadlessRace(const Options& opts, Engine& engine, GameData& game, std::FILE* out) {
  if (const int status = StartHeadlessRace(opts, engine, game)) return status;
  // Sound from the race's first frame on, in step with game time (rendered to --audio-out).
  std::string audioError;
  if (!AudioOut::Begin(opts, AudioOut::Mode::Headless, &audioError)) {
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioError.c_str());
    return 1;
  }
  const RaceState* gm = RaceState::Current();
  const BaseManager* base = game.base;
  const MissionManager* missions = game.missions;

  const double limit = opts.seconds ? *opts.seconds : kDefaultLimit;
  const auto limitFrames = static_cast<uint64_t>(limit * 60.0 + 0.5);
  uint64_t frame = 0, endFrame = 0, extraFrames = 0;
  bool ended = false;
  int nextTrace = 1;
  while (true) {
    if (!ended && frame >= limitFrames) break;
    engine.Step(kFrame);
    AudioOut::Frame(engine.time().unscaledDeltaTime);
    ++frame;
    gm = RaceState::Current();
    if (!gm) break;
    const BikeController* bike = gm->bikeController;
    if (opts.trace && bike && frame == static_cast<uint64_t>(nextTrace) * 60) {
      const AIManager* traffic = AIManager::Instance();
      std::fprintf(out, "{\"t\":%d,\"z\":%.2f,\"speed\":%.2f,\"gear\":%d,\"state\":\"%s\",\"vehicles\":%d,"
                   "\"near_misses\":%d}\n",
                   nextTrace, R2(bike->RoadZ()), R2(bike->CurrentSpeed()), bike->curGear + 1,
                   GameStateName(gm->gameState), traffic ? traffic->curVehicles : 0, bike->overtakeCount);
      ++nextTrace;
    }
    if (!ended && Final(gm->gameState)) {
      ended = true;
      endFrame = frame;
    }
    if (ended && ++extraFrames >= static_cast<uint64_t>(kResultSeconds * 60)) break;
  }

  std::string audioEndError;
  const bool audioWritten = AudioOut::End(&audioEndError);
  if (!audioWritten)
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioEndError.c_str());
  // A summary of progress the save did not keep would be a lie: say why instead.
  if (const KeyValueStore* store = engine.store(); store && !store->writeError().empty()) {
    std::fprintf(stderr, "kestrio: the race's progress was not saved: %s\n", store->writeError().c_str());
    return 1;
  }

  const BikeController* bike = gm ? gm->bikeController : nullptr;
  // What the result step paid into the profile (the result screen's total).
  const HUDManager* hud = HUDManager::Instance();
  const Enums::GameState state = gm ? gm->gameState : Enums::GameState::Paused;
  const char* outcome = Final(state) ? GameStateName(state) : "Running";
  const Enums::MissionType type =
      missions->_isEndless ? Enums::MissionType::Endless : (gm && gm->missionData ? gm->missionData->type : Enums::MissionType::Ride);
  const double seconds = static_cast<double>(ended ? endFrame : frame) / 60.0;
  // Where the race stood when it ended (the bike rolls on during the result step).
  const double z = bike ? (ended ? bike->maxDist : bike->RoadZ()) : 0;
  std::fprintf(out,
               "{\"outcome\":\"%s\",\"mission\":%d,\"type\":\"%s\",\"distance_km\":%.2f,\"seconds\":%.2f,"
               "\"top_speed_kmh\":%.2f,\"near_misses\":%d,\"best_combo\":%d,\"crashes\":%d,\"score\":%d,"
               "\"coins_collected\":%d,\"coins_paid\":%d,\"level\":%d,\"run_seconds\":%.4f}\n",
               outcome, missions->_isEndless ? 0 : missions->curMission + 1, TypeName(type), R2(z / 1000.0), R2(seconds),
               R2(bike ? bike->highspeed : 0), bike ? bike->overtakeCount : 0, bike ? bike->bestCombo : 0, bike ? bike->crash : 0,
               bike ? RoundToInt(bike->highscore) : 0, bike ? bike->collectable : 0, hud ? hud->result.coinsPaid : 0,
               base->stats.level, static_cast<double>(frame) / 60.0);
  std::fflush(out);
  return audioWritten ? 0 : 1;
}

}  // namespace kestrio
