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
#include "flow/RaceSummary.h"
#include "scenes/GameLevelScene.h"
#include "services/AdsManager.h"
#include "app/AudioOut.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "app/ReplayPlayer.h"
#include "sim/AIManager.h"
#include "sim/GhostRider.h"

namespace kestrio {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kResultSeconds = 3.0;    // the result step and its screen after the end
constexpr double kDefaultLimit = 1800.0;  // a race nobody stops ends here (an Endless run with continues)

bool Final(Enums::GameState s) { return s == Enums::GameState::Completed || s == Enums::GameState::Failed; }

double R2(double v) { return RoundHalfEven(v, 2); }

}  // namespace

RaceSummary CurrentRaceSummary(const GameData& game, bool ended, double seconds) {
  const RaceState* gm = RaceState::Current();
  const MissionManager* missions = game.missions;
  const BaseManager* base = game.base;
  const BikeController* bike = gm ? gm->bikeController : nullptr;
  // What the result step paid into the profile (the result screen's total).
  const HUDManager* hud = HUDManager::Instance();
  const Enums::GameState state = gm ? gm->gameState : Enums::GameState::Paused;
  const bool endless = missions && missions->_isEndless;
  // Where the race stood when it ended (the bike rolls on during the result step).
  const double z = bike ? (ended ? bike->maxDist : bike->RoadZ()) : 0;
  RaceSummary summary;
  summary.outcome = Final(state) ? GameStateName(state) : "Running";
  summary.mission = endless || !missions ? 0 : missions->curMission + 1;
  summary.type = endless ? Enums::MissionType::Endless : (gm && gm->missionData ? gm->missionData->type : Enums::MissionType::Ride);
  summary.distanceKm = z / 1000.0;
  summary.seconds = seconds;
  summary.topSpeedKmh = bike ? bike->highspeed : 0;
  summary.nearMisses = bike ? bike->overtakeCount : 0;
  summary.bestCombo = bike ? bike->bestCombo : 0;
  summary.crashes = bike ? bike->crash : 0;
  summary.score = bike ? RoundToInt(bike->highscore) : 0;
  summary.coinsCollected = bike ? bike->collectable : 0;
  summary.coinsPaid = hud ? hud->result.coinsPaid : 0;
  summary.level = base ? base->stats.level : 0;
  return summary;
}

int RunHeadlessRace(const Options& opts, Engine& engine) { return RunHeadlessRace(opts, engine, stdout); }

int RunHeadlessRace(const Options& opts, Engine& engine, std::FILE* out) {
  GameData game = GameData::Current();
  return RunHeadlessRace(opts, engine, game, out);
}

int StartHeadlessRace(const Options& opts, Engine& engine, GameData& game, const ReplayPlayer* player) {
  if (const int status = LoadGameData(engine, game)) return status;
  if (!opts.race && !opts.endless) {
    std::fprintf(stderr, "kestrio: choose a race with --race N or --endless\n");
    return 2;
  }

  if (const int status = SelectRace(opts, game)) return status;
  if (player) RideReplayStart(player->replay(), game);

  // The run-long managers before the scene, so the ad service gets the --ads fill.
  if (AdsManager* ads = EnsureServiceManagers(engine).ads) ads->mode = AdFillFor(opts);

  RegisterRaceScene(engine, opts, game, player);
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

int RunHeadlessRace(const Options& opts, Engine& engine, GameData& game, std::FILE* out, ReplayPlayer* player) {
  if (const int status = StartHeadlessRace(opts, engine, game, player)) return status;
  // Sound from the race's first frame on, in step with game time (rendered to --audio-out).
  std::string audioError;
  if (!AudioOut::Begin(opts, AudioOut::Mode::Headless, &audioError)) {
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioError.c_str());
    return 1;
  }
  const RaceState* gm = RaceState::Current();

  const double limit = opts.seconds ? *opts.seconds : kDefaultLimit;
  const auto limitFrames = static_cast<uint64_t>(limit * 60.0 + 0.5);
  // The scene is built: a ghost, if the race has one, is there now.
  const GhostRider* ghost = engine.FindComponent<GhostRider>();
  uint64_t frame = 0, endFrame = 0, extraFrames = 0, pastReplay = 0;
  double endSeconds = 0;
  bool ended = false;
  int nextTrace = 1;
  while (true) {
    if (!ended && !player && frame >= limitFrames) break;
    float dt = kFrame;
    // A replay that has run out without its race ending rode differently; the check below says so.
    if (player && !player->BeginFrame(engine, dt) && !ended && ++pastReplay > 600) break;
    engine.Step(dt);
    if (player) player->EndFrame();
    AudioOut::Frame(engine.time().unscaledDeltaTime);
    ++frame;
    gm = RaceState::Current();
    if (!gm) break;
    const BikeController* bike = gm->bikeController;
    if (opts.trace && bike && frame == static_cast<uint64_t>(nextTrace) * 60) {
      const AIManager* traffic = AIManager::Instance();
      std::fprintf(out, "{\"t\":%d,\"z\":%.2f,\"speed\":%.2f,\"gear\":%d,\"state\":\"%s\",\"vehicles\":%d,"
                   "\"near_misses\":%d",
                   nextTrace, R2(bike->RoadZ()), R2(bike->CurrentSpeed()), bike->curGear + 1,
                   GameStateName(gm->gameState), traffic ? traffic->curVehicles : 0, bike->overtakeCount);
      if (ghost) std::fprintf(out, ",\"ghost_z\":%.2f", R2(ghost->RoadZ()));
      std::fputs("}\n", out);
      ++nextTrace;
    }
    if (!ended && Final(gm->gameState)) {
      ended = true;
      endFrame = frame;
      if (player) endSeconds = player->seconds();
    }
    if (ended && ++extraFrames >= static_cast<uint64_t>(kResultSeconds * 60)) break;
  }

  std::string audioEndError;
  const bool audioWritten = AudioOut::End(&audioEndError);
  if (!audioWritten)
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioEndError.c_str());
  // A summary of progress the save did not keep would be a lie: say why instead.
  if (const KeyValueStore* store = engine.store(); store && !player && !store->writeError().empty()) {
    std::fprintf(stderr, "kestrio: the race's progress was not saved: %s\n", store->writeError().c_str());
    return 1;
  }

  // A replay's frames are as long as they were in its race (a window's vary).
  const double seconds = player ? (ended ? endSeconds : player->seconds()) : static_cast<double>(ended ? endFrame : frame) / 60.0;
  RaceSummary summary = CurrentRaceSummary(game, ended, seconds);
  summary.runSeconds = static_cast<double>(frame) / 60.0;
  const std::string line = FormatRaceSummary(summary);
  std::fputs(line.c_str(), out);
  std::fflush(out);
  if (player && WithoutRunSeconds(line) != player->replay().summary) {
    std::fprintf(stderr, "kestrio: the replay rode differently from its race; it recorded\n%s\n",
                 player->replay().summary.c_str());
    return 1;
  }
  return audioWritten ? 0 : 1;
}

}  // namespace kestrio
