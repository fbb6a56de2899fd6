/*
 * Plays an input script through the whole game with nothing drawn and turns the outcome into an
 * exit status. Each pass of the loop puts one frame of scripted input into the global Input, lets
 * the overlay and the player loop read it, then steps the engine and the sound. Every way out of
 * the loop meets the same closing steps, so a failed script still ends the sound and quits the
 * engine.
 */
#include "app/HeadlessApp.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/UiOverlay.h"
#include "app/AppSession.h"
#include "app/AudioOut.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "app/InputScript.h"
#include "app/PlayerLoop.h"
#include "app/ScriptedInput.h"

namespace kestrio {

namespace {
// Tied to the script's frame rate, so that frame counts made from script seconds match engine
// steps.
constexpr float kFrame = 1.0f / kScriptFramesPerSecond;
}

int RunHeadlessApp(AppSession& session) {
  const Options& opts = session.options;
  InputScript script;
  std::string error;
  // A malformed script ends the run before anything starts.
  if (!LoadInputScript(opts.input, script, error)) {
    std::fprintf(stderr, "kestrio: %s\n", error.c_str());
    return 2;
  }

  std::unique_ptr<Engine> engine = CreateGameEngine(session);
  DeviceState& device = engine->device();
  device.screenWidth = opts.width;
  device.screenHeight = opts.height;
  // No drawing: the overlay only carries the pointers to the event system.
  UiOverlay overlay(*engine);
  // The whole app, from the start screen: a script gives consent by pressing privacyPolicyToggle.
  if (const int status = StartAppFlow(*engine, opts, session.game, &session.services)) {
    engine->Quit();
    return status;
  }
  if (!AudioOut::Begin(opts, AudioOut::Mode::Headless, &error)) {
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), error.c_str());
    engine->Quit();
    return 1;
  }

  ScriptedInput player(std::move(script));
  Input& in = Input::Global();
  DirectInputSink sink(in, device);
  PlayerLoop loop(opts, false, *engine, overlay.events(), &session.services, session.game.settings);
  int status = 0;
  while (!device.quitRequested) {
    in.BeginFrame();
    device.backPressedThisFrame = false;
    const ScriptedInput::Status played = player.BeforeFrame(*engine, sink, opts.width, opts.height);
    if (played == ScriptedInput::Status::Failed) {
      std::fprintf(stderr, "kestrio: %s\n", player.failure().c_str());
      status = 3;
      break;
    }
    overlay.Feed(in, opts.width, opts.height);
    if (!loop.BeforeStep(*engine, in)) break;
    engine->Step(kFrame);
    AudioOut::Frame(engine->time().unscaledDeltaTime);
    if (!player.screenshotDue().empty()) player.ScreenshotTaken();  // nothing is drawn headless
    // Checked after the step, so the frame in which the script finishes still runs and reaches the
    // sound.
    if (played == ScriptedInput::Status::Finished) break;
  }

  if (opts.listWidgets) PrintWidgets(player, *engine, stdout);
  std::string audioEndError;
  if (!AudioOut::End(&audioEndError)) {
    std::fprintf(stderr, "kestrio: cannot write the sound to %s: %s\n", opts.audioOut.c_str(), audioEndError.c_str());
    // A script failure (3) outranks a sound failure and keeps its status.
    if (status == 0) status = 1;
  }
  in.ReleaseAll();
  engine->Quit();
  // Read only after Quit, since quitting writes the save and can be what fails.
  if (status == 0 && session.store && !session.store->writeError().empty()) {
    std::fprintf(stderr, "kestrio: progress was not saved: %s\n", session.store->writeError().c_str());
    status = 1;
  }
  return status;
}

}  // namespace kestrio
