#include "shell/App.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/CatalogueCheck.h"
#include "data/MissionManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "scenes/PersistentObjects.h"
#include "shell/CommandLine.h"

namespace kestrio {

namespace {

constexpr const char* kStoreFile = "kestrio.db";
constexpr const char* kLogFile = "kestrio.log";

// --data-dir, else $KESTRIO_DATA_DIR, else the per-user folder. Created when missing.
bool ResolveDataDir(const Options& opts, std::string& dir, std::string& error) {
  dir = opts.dataDir;
  if (dir.empty())
    if (const char* env = std::getenv("KESTRIO_DATA_DIR")) dir = env;
  if (dir.empty()) {
    char* pref = SDL_GetPrefPath("kestrio", "kestrio");
    if (!pref) {
      error = std::string("no per-user folder for saves: ") + SDL_GetError() + " (use --data-dir DIR)";
      return false;
    }
    dir = pref;
    SDL_free(pref);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot use data folder " + dir + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  return true;
}

// Runs frames until every persistent manager has taken its first-enable step.
void StartPersistentObjects(Engine& engine) {
  CreateBaseManager(engine);
  engine.Step(1.0f / 60.0f);
}

void PrintSummary() {
  const BaseManager* base = BaseManager::Instance();
  const BikeManager* bikes = BikeManager::Instance();
  const MissionManager* missions = MissionManager::Instance();
  if (!base || !bikes || !missions) {
    std::printf("kestrio %s: the persistent managers did not start\n", KESTRIO_VERSION);
    return;
  }
  const UserStats& s = base->stats;
  std::printf("kestrio %s\n", KESTRIO_VERSION);
  std::printf("profile: level %d, coins %d, races %d, best score %d\n", s.level, s.reward, s.count, s.highscore);
  const std::string bikeName = bikes->data ? bikes->data->name : std::string("-");
  std::printf("bike: %d of %d (%s)\n", bikes->curBike + 1, bikes->bikeCount(), bikeName.c_str());
  std::printf("mission: %d of %d\n", missions->curMission + 1, missions->missionCount());
}

}  // namespace

int RunApp(int argc, char** argv) {
  // 1. Command line.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kestrio: %s\nTry 'kestrio --help' for the options.\n", parsed.error.c_str());
    return 2;
  }
  const Options& opts = parsed.options;
  if (opts.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("kestrio %s\n", KESTRIO_VERSION);
    return 0;
  }

  // 2. Data folder and log.
  std::string dataDir, error;
  if (!ResolveDataDir(opts, dataDir, error)) {
    std::fprintf(stderr, "kestrio: %s\n", error.c_str());
    return 1;
  }
  log::OpenFile(dataDir + "/" + kLogFile);

  // 3. Content, checked before the save is touched: a broken build must not
  //    write a half-built collection over a good save.
  if (auto problem = CheckCatalogue()) {
    std::fprintf(stderr, "kestrio: broken game data: %s\n", problem->c_str());
    log::Error("broken game data: " + *problem);
    log::CloseFile();
    return 1;
  }

  // 4. Store and engine.
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(dataDir + "/" + kStoreFile);
  if (!store) {
    std::fprintf(stderr, "kestrio: cannot open the save in %s\n", dataDir.c_str());
    log::CloseFile();
    return 1;
  }
  int status = 0;
  {
    EngineConfig config;
    config.seed = opts.seed;
    config.headless = true;  // no window yet
    config.dataDir = dataDir;
    Engine engine(config);
    engine.SetStore(store.get());

    // 5. Persistent managers: load the save or write the fresh-install defaults.
    StartPersistentObjects(engine);

    // 6. Mode.
    PrintSummary();

    engine.Quit();
  }

  // 7. Fold the write-ahead log into the file so the save is one file at rest.
  store->Checkpoint();
  store.reset();
  log::CloseFile();
  return status;
}

}  // namespace kestrio
