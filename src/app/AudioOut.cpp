#include "app/AudioOut.h"

#include "platform/AudioSystem.h"
#include "platform/Log.h"
#include "app/CommandLine.h"

namespace kestrio {

namespace {
// A headless run without a file is never heard: mixing and moving on its 224
// channels every frame would be a good part of what it costs. The sources keep
// their settings and loops keep playing, so the game sees the same states.
bool gHeard = true;
}  // namespace

bool AudioOut::Begin(const Options& opts, Mode mode, std::string* error) {
  gHeard = true;
  if (!opts.audioOut.empty()) return AudioSystem::Install({AudioOutput::File, opts.audioOut}, error);
  if (mode == Mode::Window) {
    std::string why;
    if (!AudioSystem::Install({AudioOutput::Device}, &why)) log::Warn("no sound device, playing silently: " + why);
    return true;
  }
  gHeard = false;
  return AudioSystem::Install({AudioOutput::None}, error);
}

bool AudioOut::Heard() { return gHeard; }

void AudioOut::Frame(double unscaledSeconds) {
  if (!gHeard) return;
  AudioSystem& audio = AudioSystem::Current();
  audio.Update();
  audio.Advance(unscaledSeconds);
}

bool AudioOut::End(std::string* error) {
  gHeard = true;
  return AudioSystem::Shutdown(error);
}

}  // namespace kestrio
