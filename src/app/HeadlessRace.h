#pragma once
// `kestrio --headless --race N | --endless`: runs one race in 1/60 s frames
// as fast as possible and prints a JSON summary line (and, with --trace, one
// line per second of game time).
#include <cstdio>

#include "data/GameData.h"
#include "flow/RaceSummary.h"

namespace kestrio {

struct Options;
class ReplayPlayer;
class Engine;

int RunHeadlessRace(const Options& opts, Engine& engine);
int RunHeadlessRace(const Options& opts, Engine& engine, std::FILE* out);
// Over the data managers the caller holds (made into `game` when it has none).
int RunHeadlessRace(const Options& opts, Engine& engine, GameData& game, std::FILE* out, ReplayPlayer* player = nullptr);

// The start of such a race: the persistent managers (made when missing), the
// bike and mission chosen by the options, and the "GameLevel" scene built.
// Returns 0, or the exit status after printing why to stderr.
int StartHeadlessRace(const Options& opts, Engine& engine, GameData& game, const ReplayPlayer* player = nullptr);
int StartHeadlessRace(const Options& opts, Engine& engine);

// The summary of the race now current: where it stood (at its end when
// `ended`), after `seconds` of race time; run_seconds is left 0.
RaceSummary CurrentRaceSummary(const GameData& game, bool ended, double seconds);

}  // namespace kestrio
