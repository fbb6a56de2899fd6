#include "app/ReplayWindow.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/AppSession.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "app/HeadlessRace.h"
#include "app/InputScript.h"
#include "app/ReplayPlayer.h"
#include "app/ScriptedInput.h"
#include "app/WindowInputSink.h"
#include "flow/RaceSummary.h"
#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "presentation/OrbitCamera.h"
#include "sim/RaceState.h"

namespace kestrio {

namespace {

constexpr int kFastForward = 4;  // recorded frames a shown frame while fast-forwarding

void Say(const std::string& line) {
  log::Info(line);
  std::printf("kestrio: %s\n", line.c_str());
  std::fflush(stdout);
}

// The viewer's keys; the race itself gets none (its controls come from the file).
struct ViewerKeys {
  static constexpr const char* kHelp =
      "watching a replay: Space pause, F fast-forward 4x, R restart, C chase or orbit camera, arrows turn the orbit, "
      "W/S nearer or farther, Escape quit";
};

}  // namespace

int RunReplayWindow(AppSession& session) {
  // Offers and adverts are answered from the file, as in a race nobody watches.
  // (A viewer's input script plays keys to the viewer, not answers to the race.)
  const std::string viewerScript = session.options.input;
  session.services = {};  // the game's, gone with its engine; the viewer's come with its "Persistent"
  session.options.headless = true;
  session.options.input.clear();
  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  session.options.headless = false;
  session.options.input = viewerScript;
  if (const int status = LoadGameData(*engine, session.game)) return status;
  ReplayRead read = ReadReplayFor(session.options.replay, session.game);
  if (!read.replay) {
    std::fprintf(stderr, "kestrio: %s\n", read.message.c_str());  // the message names the file
    engine->Quit();
    return 2;
  }
  ReplayPlayer player(std::move(*read.replay));
  Options opts = ReplayOptions(session.options, player.replay());

  WindowConfig wc;
  wc.width = opts.width;
  wc.height = opts.height;
  wc.fullscreen = opts.fullscreen;
  if (const SettingsManager* settings = session.game.settings) {
    wc.vsync = settings->prefs.vsync;
    wc.msaaSamples = SettingsManager::MsaaSamples(settings->Quality());
    wc.resolutionScale = SettingsManager::ResolutionScale(settings->Quality());
    if (!opts.sizeGiven && settings->prefs.windowWidth >= 320 && settings->prefs.windowHeight >= 200) {
      wc.width = settings->prefs.windowWidth;
      wc.height = settings->prefs.windowHeight;
    }
  }
  auto window = std::make_unique<Window>(*engine, wc);
  if (!window->ok()) {
    std::fprintf(stderr, "kestrio: cannot open the game window: %s\n", window->error().c_str());
    window.reset();
    engine->Quit();
    return 1;
  }
  Window::ForgetQuit();
  UiOverlay overlay(*engine);
  window->SetOverlay([&overlay](Engine& e, int w, int h) { overlay.Draw(e, w, h); });
  bool draw = true;
  Window* win = window.get();
  engine->SetDrawHook([win, &draw](Engine& e) {
    if (draw) win->DrawFrame(e);
  });

  opts.headless = false;
  if (const int status = StartGameFlow(*engine, opts, session.game, &session.services, &player)) {
    window->SetOverlay(nullptr);
    overlay.Shutdown();
    window.reset();
    engine->Quit();
    return status;
  }
  Say(ViewerKeys::kHelp);

  bool racing = false, paused = false, fast = false, orbiting = false, told = false;
  int status = 0;
  // An input script plays the viewer's keys (tests of the viewer).
  std::unique_ptr<ScriptedInput> script = std::move(session.script);
  if (!script && !opts.input.empty()) {
    InputScript steps;
    std::string error;
    if (!LoadInputScript(opts.input, steps, error)) {
      std::fprintf(stderr, "kestrio: %s\n", error.c_str());
      status = 2;
    } else {
      script = std::make_unique<ScriptedInput>(std::move(steps));
    }
  }
  WindowInputSink sink(*window);
  bool scriptOver = false;
  OrbitView view;  // the viewer's angle, kept across restarts
  OrbitCamera* orbit = nullptr;
  while (status != 2 && !scriptOver) {
    if (script) {
      const ScriptedInput::Status played = script->BeforeFrame(*engine, sink, window->width(), window->height());
      if (played == ScriptedInput::Status::Failed) {
        std::fprintf(stderr, "kestrio: %s\n", script->failure().c_str());
        status = 3;
        break;
      }
      scriptOver = played == ScriptedInput::Status::Finished;
    }
    if (!window->PumpEvents()) break;
    const Input& in = window->input();
    DeviceState& device = engine->device();
    device.screenWidth = window->width();
    device.screenHeight = window->height();
    if (in.GetKeyDown(Key::Escape)) break;
    if (in.GetKeyDown(Key::Space)) paused = !paused;
    if (in.GetKeyDown(Key::F)) fast = !fast;
    if (in.GetKeyDown(Key::C)) orbiting = !orbiting;
    const float turn = (in.GetKey(Key::Left) ? -2.0f : 0) + (in.GetKey(Key::Right) ? 2.0f : 0);
    const float tilt = (in.GetKey(Key::Up) ? 1.0f : 0) + (in.GetKey(Key::Down) ? -1.0f : 0);
    const float zoom = (in.GetKey(Key::W) ? 0.2f : 0) - (in.GetKey(Key::S) ? 0.2f : 0);
    view.Turn(turn, tilt, zoom);
    if (orbit) {
      orbit->active = orbiting;
      orbit->view = view;
    }
    if (in.GetKeyDown(Key::R) && racing) {
      // The race again from its first frame: the profile as it found it, the scene built anew.
      player.Rewind();
      RideReplayStart(player.replay(), session.game);
      engine->LoadScene("GameLevel");
      racing = false;
      orbit = nullptr;
      paused = false;
      told = false;
    }
    // No key or back press reaches the race: a pause there would be a different race.
    device.backPressedThisFrame = false;

    if (!racing) {
      engine->SetTimeScale(1);
      engine->Step(window->FrameDelta());
      // The scene the replay rides was built at the end of that frame: its first recorded frame is next.
      if (RaceState::Current() && engine->Find("GameManager")) racing = true;
      if (racing)
        if (GameObject* camera = engine->Find("Main Camera")) orbit = &camera->AddComponent<OrbitCamera>();
    } else if (paused) {
      window->DrawFrame(*engine);
    } else {
      const int frames = fast ? kFastForward : 1;
      for (int i = 0; i < frames; ++i) {
        draw = i == frames - 1;  // only the last of a fast-forward's frames is shown
        float dt = 0;
        player.BeginFrame(*engine, dt);
        engine->Step(dt);
        player.EndFrame();
        // The race's end, once, in the frame it ended: its line, and whether it is the one recorded.
        const RaceState* race = RaceState::Current();
        const bool over = race && (race->gameState == Enums::GameState::Completed || race->gameState == Enums::GameState::Failed);
        if (over && !told) {
          told = true;
          const std::string line = WithoutRunSeconds(FormatRaceSummary(CurrentRaceSummary(session.game, true, player.seconds())));
          const bool same = line == player.replay().summary;
          Say(std::string(same ? "the replay rode as recorded: " : "the replay rode differently: ") + line);
          if (!same) status = 1;
        }
      }
      draw = true;
      if (opts.seconds && player.seconds() >= *opts.seconds) break;
    }
    window->Present();
  }
  if (script && !scriptOver) session.script = std::move(script);
  session.services = {};
  window->SetOverlay(nullptr);
  overlay.Shutdown();
  window.reset();
  engine->Quit();
  return status;
}

}  // namespace kestrio
