#include "app/WindowedGame.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "data/SettingsManager.h"
#include "menu/MenuManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "sim/RaceState.h"
#include "scenes/DiagnosticsScene.h"
#include "app/AppSession.h"
#include "app/CommandLine.h"
#include "diagnostics/DiagnosticsOverlay.h"
#include "app/AudioOut.h"
#include "app/GameFlow.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/PicturesFolder.h"
#include "app/PlayerLoop.h"
#include "app/SaveProblemPopup.h"
#include "services/PopupManager.h"
#include "app/ScriptedInput.h"
#include "app/WindowInputSink.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace kestrio {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr const char* kControllerMappingsFile = "gamecontrollerdb.txt";
// A screenshot run whose game clock stalls (an app pause stops scaled time)
// still ends: it takes the picture after this much real time past T.
constexpr double kScreenshotGrace = 60;

void Say(const std::string& line) {
  log::Info(line);
  std::printf("kestrio: %s\n", line.c_str());
  std::fflush(stdout);
}

// F12: the frame just drawn, as a PNG in the player's pictures folder.
void TakePlayersScreenshot(Window& window) {
  const std::string folder = PicturesFolder();
  std::error_code ec;
  if (folder.empty() || (!std::filesystem::create_directories(folder, ec) && ec)) {
    Say("no pictures folder for the screenshot");
    return;
  }
  const std::string path = FreeScreenshotPath(folder, std::time(nullptr));
  if (window.SaveScreenshot(path)) Say("screenshot " + path);
  else Say("could not write the screenshot " + path);
}

}  // namespace

double ProcessAgeMs() {
  // Field 22 of /proc/self/stat is the start time in clock ticks after boot.
  std::ifstream stat("/proc/self/stat");
  std::ifstream uptime("/proc/uptime");
  std::string line;
  double up = 0;
  if (!std::getline(stat, line) || !(uptime >> up)) return -1;
  const std::size_t close = line.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start = std::stoull(field);
  const long ticks = sysconf(_SC_CLK_TCK);
  if (ticks <= 0 || start == 0) return -1;
  return (up - static_cast<double>(start) / static_cast<double>(ticks)) * 1000.0;
}

bool ApplyGraphicsOptions(const Options& opts, SettingPrefs& prefs) {
  const SettingPrefs before = prefs;
  if (opts.quality) prefs.quality = *opts.quality;
  if (opts.frameRateCap) prefs.frameRateCap = *opts.frameRateCap;
  if (opts.vsync) prefs.vsync = *opts.vsync;
  return prefs.quality != before.quality || prefs.frameRateCap != before.frameRateCap || prefs.vsync != before.vsync;
}

WindowPlacement ChooseWindowPlacement(const Options& opts, const SettingPrefs& prefs, bool repeatable) {
  WindowPlacement p{opts.width, opts.height, opts.fullscreen};
  if (repeatable) return p;
  if (!opts.sizeGiven && prefs.windowWidth >= 320 && prefs.windowHeight >= 200) {
    p.width = prefs.windowWidth;
    p.height = prefs.windowHeight;
  }
  p.fullscreen = opts.fullscreen || prefs.fullscreen;
  return p;
}

namespace {

// One frame of the popup that says a save cannot be used: Pending while the
// player has not chosen (or the popup could not be shown: Quit).
SaveProblemPopup::Choice AskAboutTheSave(Engine& engine, Window& window, UiOverlay& overlay, SaveProblemPopup& popup) {
  if (!popup.ok()) return SaveProblemPopup::Choice::Quit;
  if (!window.PumpEvents()) return SaveProblemPopup::Choice::Quit;  // the window was closed
  Input& in = window.input();
  overlay.Feed(in, window.width(), window.height());
  popup.Update(in);
  engine.Step(window.FrameDelta());
  window.Present();
  const SaveProblemPopup::Choice choice = popup.choice();
  if (choice != SaveProblemPopup::Choice::Pending)
    log::Info(choice == SaveProblemPopup::Choice::Play ? "playing without saving" : "quit at the save warning");
  return choice;
}

}  // namespace

int RunWindowedGame(const Options& opts, AppSession& session) {
  const bool shooting = !opts.screenshot.empty();
  const double shootAt = opts.screenshotAt.value_or(0);
  // Scripted and recorded runs step fixed frames too, so a replay runs the same frames.
  std::unique_ptr<ScriptedInput> player = std::move(session.script);
  if (!player && !opts.input.empty()) {
    InputScript script;
    std::string error;
    if (!LoadInputScript(opts.input, script, error)) {
      std::fprintf(stderr, "kestrio: %s\n", error.c_str());
      return 2;
    }
    player = std::make_unique<ScriptedInput>(std::move(script));
  }
  std::unique_ptr<InputRecorder> recorder;
  if (!opts.recordInput.empty()) recorder = std::make_unique<InputRecorder>();
  const bool fixedFrames = shooting || player || recorder;
  session.services = {};  // a replay watched before this run had its own, gone with its engine

  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  // The graphics settings; those given on the command line are kept.
  SettingsManager* settings = session.game.settings;
  SettingPrefs graphics;
  int quality = SettingsManager::kQualityLevel;
  if (settings) {
    if (ApplyGraphicsOptions(opts, settings->prefs)) settings->Save();
    settings->ApplyGraphics(engine->device());
    graphics = settings->prefs;
    quality = settings->Quality();
  }
  const WindowPlacement placement = ChooseWindowPlacement(opts, graphics, fixedFrames);
  WindowConfig wc;
  wc.width = placement.width;
  wc.height = placement.height;
  wc.fullscreen = placement.fullscreen;
  // Pads SDL does not know yet: the player's own mappings in the data folder.
  if (!session.dataDir.empty()) wc.controllerMappings = session.dataDir + "/" + kControllerMappingsFile;
  // Screenshot runs and scripts draw as fast as they can; a recording keeps
  // the player's pace.
  const bool fast = shooting || (player && !recorder);
  wc.vsync = !fast && graphics.vsync;
  wc.msaaSamples = SettingsManager::MsaaSamples(quality);
  wc.resolutionScale = SettingsManager::ResolutionScale(quality);
  // The first start does not know its renderer yet: its first window asks for
  // no multisampling, so a quality without it (a software rasteriser's) needs
  // no window made again, and the driver is never asked for samples it would round up.
  const bool choosing = !fixedFrames && settings && settings->prefs.quality == SettingsManager::kQualityUnset;
  if (choosing) wc.msaaSamples = 0;
  // Behind the start screen the models are read while it waits anyway.
  const bool startScreen = !shooting && !opts.diagnostics;
  wc.preloadModels = !startScreen;
  auto window = std::make_unique<Window>(*engine, wc);
  // The first start picks the quality for the renderer it got; a window made
  // for another one is made again (only then, and before anything is drawn).
  // Scripts and screenshots keep the default, to come out the same on every machine.
  if (!fixedFrames && window->ok() && settings && settings->ChooseQualityFor(window->rendererName())) {
    Say("graphics quality " + engine->device().qualityLevels.at(settings->Quality()) + " for " + window->rendererName());
    settings->ApplyGraphics(engine->device());
    if (SettingsManager::MsaaSamples(settings->Quality()) != wc.msaaSamples) {
      wc.msaaSamples = SettingsManager::MsaaSamples(settings->Quality());
      wc.resolutionScale = SettingsManager::ResolutionScale(settings->Quality());
      window.reset();
      window = std::make_unique<Window>(*engine, wc);
    }
  }
  if (!window->ok()) {
    std::fprintf(stderr, "kestrio: cannot open the game window: %s (use --headless to race without one)\n",
                 window->error().c_str());
    window.reset();
    engine->Quit();
    return 1;
  }
  // With no display SDL may fall back to a driver that shows nothing: fine
  // for a screenshot, a game nobody can see for anything else.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !shooting && !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "kestrio: no display to show the game on (use --headless to race without one)\n");
    window.reset();
    engine->Quit();
    return 1;
  }
  if (fast) engine->device().targetFrameRate = 0;
  Window::ForgetQuit();  // the window of a replay watched before this one

  // The HUD: pointers go to its buttons, its canvases draw after the 3D scene.
  UiOverlay overlay(*engine);
  window->SetOverlay([&overlay](Engine& e, int w, int h) { overlay.Draw(e, w, h); });
  const auto closeWindow = [&] {
    window->SetOverlay(nullptr);
    overlay.Shutdown();
    window.reset();
  };

  // Our own draw step: a screenshot run only draws the frame it keeps.
  bool draw = !shooting;
  Window* win = window.get();
  engine->SetDrawHook([win, &draw](Engine& e) {
    if (draw) win->DrawFrame(e);
  });

  // A save that cannot be used is said in the window before anything is
  // played; the player may go on without saving or quit.
  std::unique_ptr<SaveProblemPopup> asking;
  if (!shooting && !player && session.store && !session.store->problem().empty())
    asking = std::make_unique<SaveProblemPopup>(*engine, session.store->problem());

  PlayerLoop loop(opts, true, *engine, overlay.events(), &session.services, session.game.settings);
  CrashRumble rumble;
  WindowInputSink sink(*window);
  bool firstFrameSeen = false, scriptOver = false, fullscreenShown = window->fullscreen();
  // Game time of the first frame of the first screen (the race a race option
  // names, else the menu): --at and --seconds count from there.
  double raceStart = -1;
  const bool raceFirst = RaceChosen(opts);
  int status = 0;
  bool began = false, playing = false, watchAsked = false;

  // The start screen, then "Persistent" and behind its loading screen the
  // menu, or the race --race N or --endless names. Screenshot runs are
  // repeatable captures and go straight to "Persistent". False: the run ends
  // with `status`.
  const auto begin = [&]() -> bool {
    EnsureDiagnosticsOverlay(*engine, opts.fps);
    int flow = 0;
    if (opts.diagnostics) {
      RegisterDiagnosticsScene(*engine);
      engine->LoadScene(kDiagnosticsScene);
    } else {
      flow = shooting || session.backFromWatching ? StartGameFlow(*engine, opts, session.game, &session.services)
                      : StartAppFlow(*engine, opts, session.game, &session.services,
                                     {[win] { win->renderer().PreloadFolder("models"); }});
    }
    if ((status = flow) != 0) return false;
    std::string audioError;
    if (!AudioOut::Begin(opts, AudioOut::Mode::Window, &audioError)) {
      std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioError.c_str());
      status = 1;
      return false;
    }
    if (!opts.autopilot && !player) {
      const SettingsManager* saved = session.game.settings;
      const KeyBindings keys = saved ? saved->prefs.keys : KeyBindings{};
      Say("controls: " + keys.Names(RaceAction::Accelerate) + " accelerate, " + keys.Names(RaceAction::Brake) +
          " brake, " + keys.Names(RaceAction::Left) + " and " + keys.Names(RaceAction::Right) +
          " steer, P pause, Escape back; "
          "off the road the arrows move the focus, Enter or Space presses it, and in the garage Left/Right pick the bike; "
          "F11 or Alt+Enter full screen, F12 screenshot");
    }
    engine->device().screenWidth = window->width();  // a script's first frame lays out for the window
    engine->device().screenHeight = window->height();
    playing = true;
    return true;
  };

  // One pass of the game loop; false once the run is over.
  const auto frame = [&]() -> bool {
#ifdef __EMSCRIPTEN__
    // The browser's storage gave up mid-session: the same choice as a save
    // that cannot be used at the start, with a race waiting under its pause menu.
    if (!asking && playing && !shooting) {
      if (const std::string why = web::TakeStorageFailure(); !why.empty()) {
        engine->NotifyAppPause(true);
        engine->NotifyAppPause(false);
        asking = std::make_unique<SaveProblemPopup>(*engine, why + "; progress from now on will not be kept this run");
        log::Warn("store: " + why + "; asking whether to play on without saving");
      }
    }
#endif
    if (asking) {
      const SaveProblemPopup::Choice choice = AskAboutTheSave(*engine, *window, overlay, *asking);
      if (choice == SaveProblemPopup::Choice::Pending) return true;
      asking.reset();
      if (choice == SaveProblemPopup::Choice::Quit) {
        status = 1;
        return false;
      }
    }
    if (!began) {
      began = true;
      if (!begin()) return false;
    }
    if (player) {
      const ScriptedInput::Status played = player->BeforeFrame(*engine, sink, window->width(), window->height());
      if (played == ScriptedInput::Status::Failed) {
        std::fprintf(stderr, "kestrio: %s\n", player->failure().c_str());
        status = 3;
        return false;
      }
      scriptOver = played == ScriptedInput::Status::Finished;
    }
    if (!window->PumpEvents()) return false;
    Input& in = window->input();
    if (recorder) recorder->Frame(in, window->width(), window->height());
    overlay.Feed(in, window->width(), window->height());
    if (!loop.BeforeStep(*engine, in)) return false;

    float dt = fixedFrames ? kFixedFrame : window->FrameDelta();
    const double raceTime = raceStart < 0 ? -1 : engine->time().time - raceStart;
    const bool late = shooting && engine->time().unscaledTime > shootAt + kScreenshotGrace;
    if (shooting) draw = (raceStart >= 0 && raceTime + dt >= shootAt - 1e-6) || late;
    engine->Step(dt);
    AudioOut::Frame(engine->time().unscaledDeltaTime);

    if (opts.seconds && raceStart >= 0 && engine->time().time - raceStart >= *opts.seconds) {
      Say("stopped after " + std::to_string(static_cast<int>(*opts.seconds)) + (raceFirst ? " s of race time" : " s in the menu"));
      return false;
    }
    const RaceState* gm = RaceState::Current();
    if (rumble.Crashed(gm)) window->Rumble(0.7f, 0.9f, 350);
    PopupManager* popups = session.services.popups;
    // The result screen's REPLAY (once the services are up): not for a
    // screenshot or a recording, as watching is a run of its own (a script goes on in it).
    if (popups && !popups->watchLastRace && !recorder && !shooting)
      popups->watchLastRace = [&watchAsked] { watchAsked = true; };
    const bool menuUp = MenuManager::Instance() && !(popups && popups->landingScreen.shown());
    if (!firstFrameSeen && ((raceFirst && gm && gm->bikeController) || (!raceFirst && menuUp))) {
      firstFrameSeen = true;
      raceStart = engine->time().time - dt;
      const double age = ProcessAgeMs();
      char line[96];
      std::snprintf(line, sizeof line, "first %s frame %.0f ms after the process started", raceFirst ? "race" : "menu", age);
      Say(line);
    }
    if (shooting && draw && ((raceStart >= 0 && engine->time().time - raceStart >= shootAt - 1e-6) || late)) {
      if (late) log::Warn("the game clock stalled; taking the screenshot now");
      if (window->SaveScreenshot(opts.screenshot)) {
        char line[64];
        std::snprintf(line, sizeof line, " at %.2f s %s", raceStart >= 0 ? engine->time().time - raceStart : 0.0,
                      raceFirst ? "of race time" : "in the menu");
        Say("screenshot " + opts.screenshot + line);
      } else {
        std::fprintf(stderr, "kestrio: could not write the screenshot %s\n", opts.screenshot.c_str());
        status = 1;
      }
      return false;
    }
    if (player && !player->screenshotDue().empty()) {
      if (window->SaveScreenshot(player->screenshotDue())) Say("screenshot " + player->screenshotDue());
      else std::fprintf(stderr, "kestrio: could not write the screenshot %s\n", player->screenshotDue().c_str());
      player->ScreenshotTaken();
    }
    // F11 or Alt+Enter: the player's choice, kept for the next start.
    if (window->fullscreen() != fullscreenShown) {
      fullscreenShown = window->fullscreen();
      if (settings && settings->prefs.fullscreen != fullscreenShown) {
        settings->prefs.fullscreen = fullscreenShown;
        settings->Save();
      }
    }
    if (in.GetKeyDown(Key::F12) && draw) TakePlayersScreenshot(*window);
    // A screenshot run fast-forwards without drawing: nothing to swap either.
    if (draw) window->Present();
    if (watchAsked) {
      Say("watching the last race");
      status = kWatchLastRace;
      return false;
    }
    return !scriptOver;
  };

  // After the last frame: what the run leaves behind, and its exit status.
  const auto finish = [&]() -> int {
    if (playing) {
      if (player && opts.listWidgets) PrintWidgets(*player, *engine, stdout);
      if (recorder) {
        std::string error;
        if (recorder->Write(opts.recordInput, RecordingHeader(opts, *recorder), error)) {
          Say("input recorded to " + opts.recordInput);
        } else {
          std::fprintf(stderr, "kestrio: %s\n", error.c_str());
          if (status == 0) status = 1;
        }
      }
      std::string audioEndError;
      if (!AudioOut::End(&audioEndError)) {
        std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioEndError.c_str());
        status = 1;
      }
      if (!fixedFrames && settings && window && !window->fullscreen()) {
        int w = 0, h = 0;
        window->GetWindowSize(w, h);
        if (w >= 320 && h >= 200 && (w != settings->prefs.windowWidth || h != settings->prefs.windowHeight)) {
          settings->prefs.windowWidth = w;
          settings->prefs.windowHeight = h;
          settings->Save();
        }
      }
    }
    if (PopupManager* popups = session.services.popups) popups->watchLastRace = nullptr;
    if (status == kWatchLastRace) session.script = std::move(player);
    closeWindow();
    engine->Quit();
    if (status == 0 && session.store && session.store->mode() == KeyValueStore::Mode::ReadWrite &&
        !session.store->writeError().empty()) {
      std::fprintf(stderr, "kestrio: progress was not saved: %s\n", session.store->writeError().c_str());
      return 1;
    }
    return status;
  };

#ifdef __EMSCRIPTEN__
  // The browser calls us once a frame; this does not return.
  web::RunMainLoop(frame, [&] {
    const int exitStatus = finish();
    session.Close();
    return exitStatus;
  });
#endif
  while (frame()) {
  }
  return finish();
}

}  // namespace kestrio
