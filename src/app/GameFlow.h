#pragma once
// How the app moves between scenes: "Persistent" first, then behind its
// loading screen the menu (or the race a race option names). The windowed loop calls StartGameFlow once after the engine and
// the persistent managers are up, then steps the engine as usual.
#include <functional>
#include <vector>

#include "data/GameData.h"
#include "platform/AdService.h"
#include "services/Services.h"

namespace kestrio {

struct Options;
class ReplayPlayer;
class Engine;

AdFill AdFillFor(const Options& opts);

// The persistent managers, made and first-enabled when `game` has none (it
// then holds them). Returns 0, or the exit status after printing why.
int LoadGameData(Engine& engine, GameData& game);
// The same for a caller that keeps no GameData of its own (the live ones).
int LoadGameData(Engine& engine);

// Registers "GameLevel" with the race settings of the options, over `game`.
void RegisterRaceScene(Engine& engine, const Options& opts, const GameData& game, const ReplayPlayer* player = nullptr);

// Applies --race N, --endless and --bike N to the loaded profile and builds
// the chosen mission record. Returns 0, or the exit status after printing why.
int SelectRace(const Options& opts, const GameData& game);

// --race N or --endless: the run goes straight to that race instead of the menu.
bool RaceChosen(const Options& opts);

// Registers "Persistent", "MainMenu" and "GameLevel" and loads "Persistent"
// (at the end of the next frame). With --race / --endless that race comes
// first, else the menu. Returns 0, or the exit status.
// `services` (when given) receives the run's services once "Persistent" is built.
// With `replay`, the race is that replay's, ridden by it (watching in the window).
int StartGameFlow(Engine& engine, const Options& opts, GameData& game, Services* services = nullptr,
                  const ReplayPlayer* replay = nullptr);
int StartGameFlow(Engine& engine, const Options& opts);

// A launch: as StartGameFlow, with the start screen before "Persistent"; it
// loads "Persistent" once the player has consented. While it is up, the
// screens after it are made ready; `warmSteps` are the caller's own steps for
// that (the window's models). Returns 0, or the exit status.
int StartAppFlow(Engine& engine, const Options& opts, GameData& game, Services* services,
                 std::vector<std::function<void()>> warmSteps = {});
int StartAppFlow(Engine& engine, const Options& opts);

}  // namespace kestrio
