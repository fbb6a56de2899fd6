#pragma once
// What a race's end adds to the player's rivals: a finished mission's
// personal records, a daily road's result and its analytics event. Called
// inside the race end's batch, so it commits with the profile and career.
#include "data/Enums.h"

namespace kestrio {

class GameManager;

void RecordRaceRivals(const GameManager& game, Enums::GameState end);

}  // namespace kestrio
