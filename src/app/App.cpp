#include "app/App.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/CatalogueCheck.h"
#include "data/MissionManager.h"
#include "data/ReplayStore.h"
#include "data/Rivals.h"
#include "data/SaveManager.h"
#include "platform/Assets.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/ui/UiSprite.h"
#include "scenes/PersistentObjects.h"
#include "app/AppSession.h"
#include "app/CommandLine.h"
#include "app/DailyRace.h"
#include "app/HeadlessApp.h"
#include "app/InputScript.h"
#include "app/GameFlow.h"
#include "app/HeadlessRace.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayWindow.h"
#include "app/ScriptedInput.h"
#include "services/NotificationManager.h"
#include "app/WindowedGame.h"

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

// `kestrio --headless` without a race: start the managers (which writes a
// fresh install's defaults) and report what the save holds.
int RunSummary(AppSession& session) {
  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  const BaseManager* base = session.game.base;
  const BikeManager* bikes = session.game.bikes;
  const MissionManager* missions = session.game.missions;
  if (!base || !bikes || !missions) {
    std::fprintf(stderr, "kestrio: the persistent managers did not start\n");
    return 1;
  }
  const UserStats& s = base->stats;
  std::printf("kestrio %s\n", KESTRIO_VERSION);
  std::printf("profile: level %d, coins %d, races %d, best score %d\n", s.level, s.reward, s.count, s.highscore);
  std::printf("bike: %d of %d (%s)\n", bikes->curBike + 1, bikes->bikeCount(), bikes->data->name.c_str());
  std::printf("mission: %d of %d\n", missions->curMission + 1, missions->missionCount());
  std::printf("catalogue: %zu bikes, %zu missions\n", bikes->bikeUI.size(), missions->missionList.size());
  engine->Quit();
  // Defaults that a fresh install could not write are not a profile.
  if (session.store->mode() == KeyValueStore::Mode::ReadWrite && !session.store->writeError().empty()) {
    std::fprintf(stderr, "kestrio: the profile was not saved: %s\n", session.store->writeError().c_str());
    return 1;
  }
  return 0;
}

// `kestrio --headless --replay FILE`: refused files exit 2 with the reason;
// otherwise the race rides again and its summary line must be the recorded one.
int RunReplay(AppSession& session) {
  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  if (const int status = LoadGameData(*engine, session.game)) return status;
  ReplayRead read = ReadReplayFor(session.options.replay, session.game);
  if (!read.replay) {
    std::fprintf(stderr, "kestrio: %s\n", read.message.c_str());  // the message names the file
    engine->Quit();
    return 2;
  }
  ReplayPlayer player(std::move(*read.replay));
  const Options opts = ReplayOptions(session.options, player.replay());
  const int status = RunHeadlessRace(opts, *engine, session.game, stdout, &player);
  engine->Quit();
  return status;
}

int RunRace(AppSession& session) {
  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  const int status = RunHeadlessRace(session.options, *engine, session.game, stdout);
  engine->Quit();
  return status;
}

}  // namespace

AppSession::AppSession() = default;

AppSession::~AppSession() { Close(); }

void AppSession::Close() {
  if (store) {
    store->Checkpoint();
    store->Backup();  // the rolling backup: a damaged store costs at most the next session
  }
  store.reset();
  log::CloseFile();
}

std::unique_ptr<Engine> CreateGameEngine(AppSession& session) {
  EngineConfig config;
  config.seed = session.options.seed;
  config.headless = session.options.headless;
  config.scripted = !session.options.input.empty();
  config.dataDir = session.dataDir;
  // Screenshot runs and scripts run as fast as frames come, whatever cap the
  // settings or the start screen set; a recording keeps the player's pace.
  const Options& o = session.options;
  config.paced = o.screenshot.empty() && (o.input.empty() || !o.recordInput.empty());
  config.unseen = o.headless && o.input.empty();
  if (config.unseen) UiSpriteAtlas::Shared().SetPixelsWanted(false);
  auto engine = std::make_unique<Engine>(config);
  engine->SetStore(session.store.get());
  if (const int mb = SystemMemoryMB(); mb > 0) engine->device().systemMemoryMB = mb;
  session.game = CreateGameData(*engine);
  engine->Step(1.0f / 60.0f);  // first-enable steps: load the save or write the defaults
  return engine;
}

int RunApp(int argc, char** argv) {
  // 1. Command line.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kestrio: %s\nTry 'kestrio --help' for the options.\n", parsed.error.c_str());
    return 2;
  }
  ResolveDaily(parsed.options, Rivals::Today());
  if (parsed.options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("kestrio %s\n%s\n%s\n", KESTRIO_VERSION, kCopyright, kLicence);
    return 0;
  }
  // A malformed input script ends the run before anything starts (no data folder, log or save).
  if (std::string problem; !parsed.options.input.empty() && !CheckInputScript(parsed.options.input, problem)) {
    std::fprintf(stderr, "kestrio: %s\n", problem.c_str());
    return 2;
  }

  // The game data, before anything is written: an installed copy without its
  // data folder names where it looked.
  const assets::RootSearch found = assets::FindRoots();
  if (found.roots.empty()) {
    std::string tried;
    for (const auto& dir : found.tried) tried += "\n  " + dir;
    if (tried.empty()) tried = " (the executable's folder is unknown)";
    std::fprintf(stderr,
                 "kestrio: no game data folder found; looked in:%s\n"
                 "Set KESTRIO_ASSETS to the folder that holds catalogue.json.\n",
                 tried.c_str());
    return 1;
  }

  AppSession session;
  session.options = parsed.options;

  // 2. Data folder and log.
  std::string error;
  if (!ResolveDataDir(session.options, session.dataDir, error)) {
    std::fprintf(stderr, "kestrio: %s\n", error.c_str());
    return 1;
  }
  // Reading the plan is not a run of the game: the log of the last run stays as it is.
  if (session.options.notifications) return PrintNotificationPlan(session.dataDir);
  log::OpenFile(session.dataDir + "/" + kLogFile);
  log::Info(std::string("kestrio ") + KESTRIO_VERSION + ", data folder " + session.dataDir);
  for (const auto& dir : found.roots) log::Info("game data from " + dir);

  // 3. Content, checked before the save is opened: broken content must not
  //    build a half-empty collection over a good save.
  //    A window's display connection starts meanwhile, on this thread (the
  //    browser's page has only the one).
  std::optional<std::string> problem;
  std::unique_ptr<VideoStart> video;
#ifndef __EMSCRIPTEN__
  if (!session.options.headless) {
    auto check = std::async(std::launch::async, [] { return CheckCatalogue(); });
    video = std::make_unique<VideoStart>();
    problem = check.get();
  }
#endif
  if (!video) problem = CheckCatalogue();
  if (problem) {
    std::fprintf(stderr, "kestrio: broken game data: %s\n", problem->c_str());
    log::Error("broken game data: " + *problem);
    return 1;
  }

  // 4. The save.
  StoreOptions storeOptions;
  storeOptions.progress = SaveManager::Progress;
  // Watching a replay only reads the profile: nothing of it is repaired or written.
  storeOptions.readOnly = !session.options.replay.empty();
  session.store = KeyValueStore::Open(session.dataDir + "/" + kStoreFile, storeOptions);
  if (!session.store) {
    std::fprintf(stderr, "kestrio: cannot open the save in %s\n", session.dataDir.c_str());
    return 1;
  }

  // A save that cannot be used is said before anything is played: a race
  // whose progress would be thrown away does not start.
  if (const std::string problem = session.store->problem(); !problem.empty() && session.options.replay.empty()) {
    std::fprintf(stderr, "kestrio: %s\n", problem.c_str());
    // Nobody is there to ask in a headless or scripted run: it does not play.
    if (session.options.headless || !session.options.input.empty()) {
      if (session.options.race || session.options.endless || !session.options.input.empty()) return 1;
      if (session.store->mode() == KeyValueStore::Mode::Memory) return 1;
      // Read-only: the summary below shows the real profile under this warning.
    }
    // The window asks the player in its own popup before the start screen.
  }

  // 5. The mode.
  if (!session.options.headless) {
    if (!session.options.replay.empty()) return RunReplayWindow(session);
    while (true) {
      const int status = RunWindowedGame(session.options, session);
      if (status != kWatchLastRace) return status;
      // The last race, watched with the save only read; then the game again on its menu.
      const std::string path = session.dataDir + "/" + kStoreFile;
      session.store.reset();
      StoreOptions watching = storeOptions;
      watching.readOnly = true;
      session.store = KeyValueStore::Open(path, watching);
      Options watch = session.options;
      watch.replay = ReplayStore(session.dataDir).LastPath();
      std::swap(session.options, watch);
      const bool scripted = session.script != nullptr;
      const int watched = RunReplayWindow(session);
      std::swap(session.options, watch);
      // A script that ended while watching ends the run there.
      if (scripted && !session.script) return watched;
      session.store.reset();
      session.store = KeyValueStore::Open(path, storeOptions);
      if (!session.store) return 1;
      // Where the player was before the result screen: the menu, not the race a race option named.
      session.backFromWatching = true;
      session.options.race.reset();
      session.options.endless = session.options.daily = false;
      session.options.date.reset();
    }
  }
  if (!session.options.replay.empty()) return RunReplay(session);
  if (!session.options.input.empty()) return RunHeadlessApp(session);
  if (session.options.race || session.options.endless) return RunRace(session);
  return RunSummary(session);
}

}  // namespace kestrio
