/*
 * Picks where the game's sound goes, drives the audio system once a frame and shuts it down at the
 * end.
 */
#include "shell/AudioOut.h"

#include "platform/AudioSystem.h"
#include "platform/Log.h"
#include "shell/CommandLine.h"

namespace kestrio {

bool AudioOut::Begin(const Options& opts, Mode mode, std::string* error) {
  // A requested file wins over the mode, and its failure reaches the caller. Only the window's
  // device may fail and still return true.
  if (!opts.audioOut.empty()) return AudioSystem::Install({AudioOutput::File, opts.audioOut}, error);
  if (mode == Mode::Window) {
    std::string why;
    if (!AudioSystem::Install({AudioOutput::Device}, &why)) log::Warn("no sound device, playing silently: " + why);
    return true;
  }
  return AudioSystem::Install({AudioOutput::None}, error);
}

void AudioOut::Frame(double unscaledSeconds) {
  AudioSystem& audio = AudioSystem::Current();
  audio.Update();
  audio.Advance(unscaledSeconds);
}

bool AudioOut::End(std::string* error) { return AudioSystem::Shutdown(error); }

}  // namespace kestrio
