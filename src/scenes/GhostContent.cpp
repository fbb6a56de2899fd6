/*
 * Chooses the saved run that a race's ghost follows and creates the object that replays it. The
 * settings, the mission state and the file's existence are checked before the replay is parsed, so
 * a race that can have no ghost costs no read. Each refusal becomes a reason string, which
 * AddGhostIfAny logs instead of failing the race.
 */
#include "scenes/GhostContent.h"

#include <system_error>
#include <filesystem>

#include "data/ReplayStore.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "presentation/GhostBike.h"
#include "scenes/BikeModels.h"
#include "sim/GhostRider.h"

namespace kestrio {

std::optional<Replay> FindGhostRun(const std::string& dataDir, const GameData& game, std::string* why) {
  auto none = [why](std::string reason) -> std::optional<Replay> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (game.settings && !game.settings->prefs.ghost) return none("turned off in the settings");
  const MissionManager* missions = game.missions;
  if (!missions) return none("no mission");
  // A daily road is new each day: Endless's best rode another road.
  if (missions->_isEndless && missions->daily.valid()) return none("a daily ride has none");
  if (dataDir.empty()) return none("no data folder");
  const ReplayStore store(dataDir);
  const int mission = missions->curMission;
  std::string path;
  if (missions->_isEndless) {
    path = store.EndlessBestPath();
  } else {
    // The range test comes first so that a bad number never indexes mdata: with 5 missions, 5
    // stops here while 4 goes on to the state test.
    if (mission < 0 || mission >= missions->missionCount() ||
        missions->collection.mdata[static_cast<std::size_t>(mission)].state != Enums::MissionState::Completed)
      return none("mission not finished yet");
    path = store.MissionBestPath(mission);
  }
  // With an error code the check does not throw; a failed lookup counts as no file.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return none("no best run yet");

  ReplayProfile profile;
  // Without a bike manager the profile keeps its default bike count.
  if (const BikeManager* bikes = game.bikes) profile.bikeCount = bikes->bikeCount();
  ReplayRead read = ReadReplayFile(path, profile);
  if (!read.replay) return none("refused, " + read.message);
  Replay& run = *read.replay;
  // The mission number matters only in mission mode: a run of mission 3 is refused while mission 4
  // is current.
  const bool same = missions->_isEndless ? run.mode == ReplayMode::Endless
                                         : run.mode == ReplayMode::Mission && run.mission == mission;
  if (!same) return none(path + " is of another race");
  if (run.poses.empty()) return none(path + " has no track");
  // run is a reference into read, so without the move the whole replay would be copied.
  return std::move(run);
}

GhostRider& AddGhost(Engine& engine, const Replay& run, bool presentation) {
  GameObject& ghost = engine.CreateObject("Ghost");
  GhostRider& rider = ghost.AddComponent<GhostRider>(run.poses);
  if (presentation) {
    const int model = BikeModelNumber(run.bike);
    GhostBike& look = ghost.AddComponent<GhostBike>(BikeBodyModel(model), BikeBarModel(model),
                                                    Vec3(kBikeBarPivot[0], kBikeBarPivot[1], kBikeBarPivot[2]));
    look.rider = &rider;
  }
  return rider;
}

void AddGhostIfAny(Engine& engine, const GameData& game, bool presentation) {
  std::string why;
  // Only a window sees it: a headless race with a sound file builds the rest
  // of the presentation, but nobody looks at a ghost there.
  if (std::optional<Replay> run = FindGhostRun(engine.config().dataDir, game, &why))
    AddGhost(engine, *run, presentation && !engine.config().headless);
  else
    log::Info("ghost: none, " + why);
}

}  // namespace kestrio
