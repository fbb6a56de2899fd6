#pragma once
// The ghost in the race scene: which best run it rides (the mission's best,
// or Endless's best score) and the objects that carry it. A best run that is
// missing or refused means no ghost, never a failed race.
#include <optional>
#include <string>

#include "data/GameData.h"
#include "data/Replay.h"

namespace kestrio {

class Engine;
class GhostRider;

// The best run the race about to start would ride along with, from the
// replays/ of `dataDir`; none (with the reason in `why`) when the settings
// turn the ghost off, the mission is not finished yet, the race is a daily
// ride, or the file is missing, refused, of another race or has no track.
std::optional<Replay> FindGhostRun(const std::string& dataDir, const GameData& game, std::string* why = nullptr);

// The ghost object: its rider, and in a window its see-through bike.
GhostRider& AddGhost(Engine& engine, const Replay& run, bool presentation);

// FindGhostRun then AddGhost; logs one line when there is none.
void AddGhostIfAny(Engine& engine, const GameData& game, bool presentation);

}  // namespace kestrio
