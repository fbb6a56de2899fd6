#pragma once
// What every run mode of the app shares: the parsed options, the data folder
// and the open store. Closing the session folds the store's write-ahead log
// into its file and closes the log, however the mode returns.
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "data/GameData.h"
#include "services/Services.h"

namespace kestrio {

class Engine;
class KeyValueStore;
class ScriptedInput;

struct AppSession {
  Options options;
  std::string dataDir;
  std::unique_ptr<KeyValueStore> store;
  GameData game;      // the data managers CreateGameEngine made, for the modes to hand down
  Services services;  // the run's services, filled in when "Persistent" is built
  // An input script under way, carried from the game's window to the replay
  // watched from its result screen and back.
  std::unique_ptr<ScriptedInput> script;
  // Back from watching the last race: the game opens on its menu, without
  // the start screen (its consent was given and its wait sat through).
  bool backFromWatching = false;

  AppSession();
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;
  // What the destructor does, for a run that never returns (the browser's).
  void Close();
};

// An engine over the session's store (seed and headless from the options)
// with the persistent managers created and their first-enable steps run.
std::unique_ptr<Engine> CreateGameEngine(AppSession& session);

}  // namespace kestrio
