#pragma once
// Where the game's sound goes for one run, and keeping it in step with game
// time. With --audio-out FILE.wav everything played is rendered into the file
// (offline, as fast as the game runs); otherwise a window plays it on the
// default device and a headless run uses the null output.
//
// The frame loop calls, around its engine steps:
//   AudioOut::Begin(opts, AudioOut::Mode::Window)   // once, before the first Step that should be heard
//   engine.Step(dt); AudioOut::Frame(engine.time().unscaledDeltaTime);   // every frame
//   AudioOut::End()                                 // once, after the last frame (writes the file's header)
#include <string>

namespace kestrio {

struct Options;

class AudioOut {
 public:
  enum class Mode { Headless, Window };

  // False only when the requested file cannot be written (error says why);
  // a window without a sound device falls back to silence with a warning.
  static bool Begin(const Options& opts, Mode mode, std::string* error = nullptr);
  // Pushes this frame's source settings and moves playback on by the frame's
  // unscaled time (rendering that much into the file).
  // A headless run without a file does neither: nothing would ever hear it.
  static void Frame(double unscaledSeconds);
  // False between a Begin of a headless run without a file and its End.
  static bool Heard();
  // Closes the output; false (error says why) when the file failed to write.
  static bool End(std::string* error = nullptr);
};

}  // namespace kestrio
