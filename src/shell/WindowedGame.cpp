#include "shell/WindowedGame.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "data/Enums.h"
#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "race/GameManager.h"
#include "shell/AppSession.h"
#include "shell/CommandLine.h"
#include "shell/AudioOut.h"
#include "shell/GameFlow.h"
#include "shell/PopupManager.h"
#include "shell/RaceControls.h"

namespace kestrio {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
// A screenshot run whose game clock stalls (an app pause stops scaled time)
// still ends: it takes the picture after this much real time past T.
constexpr double kScreenshotGrace = 60;

bool Final(const GameManager* gm) {
  return gm && (gm->gameState == Enums::GameState::Completed || gm->gameState == Enums::GameState::Failed);
}

void Say(const std::string& line) {
  log::Info(line);
  std::printf("kestrio: %s\n", line.c_str());
  std::fflush(stdout);
}

// After a race: Endless runs again; a completed mission moves on to the next
// open one; anything else is ridden again.
void StartNextRace(Engine& engine) {
  MissionManager* mm = MissionManager::Instance();
  const GameManager* gm = GameManager::Instance();
  if (!mm) return;
  if (mm->_isEndless) {
    Say("next race: another Endless run");
  } else {
    const int next = mm->nextMission;
    const bool open = next >= 0 && next < mm->missionCount() &&
                      mm->collection.mdata[static_cast<std::size_t>(next)].state != Enums::MissionState::Locked;
    if (gm && gm->gameState == Enums::GameState::Completed && open && next != mm->curMission) {
      mm->curMission = next;
      Say("next race: mission " + std::to_string(next + 1));
    } else {
      Say("next race: mission " + std::to_string(mm->curMission + 1) + " again");
    }
  }
  mm->Load();
  // Through the loading screen, as every scene change after the start.
  if (PopupManager* popups = PopupManager::Instance()) popups->LoadScene("GameLevel");
  else engine.LoadScene("GameLevel");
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

int RunWindowedGame(const Options& opts, AppSession& session) {
  const bool shooting = !opts.screenshot.empty();
  const double shootAt = opts.screenshotAt.value_or(0);

  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  WindowConfig wc;
  wc.width = opts.width;
  wc.height = opts.height;
  wc.fullscreen = opts.fullscreen;
  wc.vsync = !shooting;  // a screenshot run draws as fast as it can
  auto window = std::make_unique<Window>(*engine, wc);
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
  if (shooting) engine->device().targetFrameRate = 0;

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

  // "Persistent" first, then behind its loading screen the race: --race N,
  // --endless, or the profile's current mission.
  if (const int status = StartGameFlow(*engine, opts)) {
    closeWindow();
    engine->Quit();
    return status;
  }
  std::string audioError;
  if (!AudioOut::Begin(opts, AudioOut::Mode::Window, &audioError)) {
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioError.c_str());
    closeWindow();
    engine->Quit();
    return 1;
  }

  if (!opts.autopilot)
    Say("controls: Up/W accelerate, Down/S/Space brake, Left/A and Right/D steer, P pause (Q on the pause "
        "menu quits), Escape back");
  RaceControls controls;
  const GameManager* configured = nullptr;
  bool ended = false, nextRequested = false, firstFrameSeen = false;
  double raceStart = -1;  // game time of the first race frame: --at and --seconds count from there
  int status = 0;
  while (window->PumpEvents()) {
    Input& in = window->input();
    overlay.Feed(in, window->width(), window->height());
    DeviceState& device = engine->device();
    const ControllerState& pad = in.controller();
    // The pad's B brakes; the platform also reports it as the back key, which
    // here is the pad's Back button instead.
    if (pad.b.pressed && !in.GetKeyDown(Key::Escape) && !in.GetKeyDown(Key::Back)) device.backPressedThisFrame = false;
    if (pad.back.pressed) device.backPressedThisFrame = true;

    GameManager* gm = GameManager::Instance();
    HUDManager* hud = HUDManager::Instance();
    if (gm && gm != configured) {
      configured = gm;
      controls.Reset();
      ended = nextRequested = false;
      if (device.hasAccelerometer) {
        gm->steering = Enums::SteeringType::Tilt;
        log::Info("steering by tilt: the device has an accelerometer");
      }
    }

    if (Final(gm) && !ended) {
      ended = true;
      Say(std::string("race over (") + GameStateName(gm->gameState) + "): Enter for the next race, Escape to quit");
    }
    if (gm && hud) {
      const LoopAction action = ReadLoopAction(in, gm->gameState, hud->pauseMenu);
      if (action == LoopAction::Quit) break;
      if (action == LoopAction::Pause) {
        log::Info("paused");
        hud->PauseGame(true);
      }
      if (action == LoopAction::Resume) {
        log::Info("resuming after the countdown");
        hud->PauseGame(false);
      }
      // One request per finished race: the load takes a few frames.
      if (action == LoopAction::NextRace && !nextRequested) {
        nextRequested = true;
        StartNextRace(*engine);
      }
    }

    if (gm && gm->inputController && !opts.autopilot)
      controls.Apply(ReadControls(in), *gm->inputController);

    float dt = shooting ? kFixedFrame : window->FrameDelta();
    const double raceTime = raceStart < 0 ? -1 : engine->time().time - raceStart;
    const bool late = shooting && engine->time().unscaledTime > shootAt + kScreenshotGrace;
    if (shooting) draw = (raceStart >= 0 && raceTime + dt >= shootAt - 1e-6) || late;
    engine->Step(dt);
    AudioOut::Frame(engine->time().unscaledDeltaTime);

    if (opts.seconds && raceStart >= 0 && engine->time().time - raceStart >= *opts.seconds) {
      Say("stopped after " + std::to_string(static_cast<int>(*opts.seconds)) + " s of race time");
      break;
    }
    gm = GameManager::Instance();
    if (!firstFrameSeen && gm && gm->bikeController) {
      firstFrameSeen = true;
      raceStart = engine->time().time - dt;
      const double age = ProcessAgeMs();
      char line[96];
      std::snprintf(line, sizeof line, "first race frame %.0f ms after the process started", age);
      Say(line);
    }
    if (shooting && draw && ((raceStart >= 0 && engine->time().time - raceStart >= shootAt - 1e-6) || late)) {
      if (late) log::Warn("the game clock stalled; taking the screenshot now");
      if (window->SaveScreenshot(opts.screenshot)) {
        char line[64];
        std::snprintf(line, sizeof line, " at %.2f s of race time", raceStart >= 0 ? engine->time().time - raceStart : 0.0);
        Say("screenshot " + opts.screenshot + line);
      } else {
        std::fprintf(stderr, "kestrio: could not write the screenshot %s\n", opts.screenshot.c_str());
        status = 1;
      }
      break;
    }
    window->Present();
  }

  std::string audioEndError;
  if (!AudioOut::End(&audioEndError)) {
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioEndError.c_str());
    status = 1;
  }
  closeWindow();
  engine->Quit();
  return status;
}

}  // namespace kestrio
