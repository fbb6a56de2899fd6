#pragma once
// --record-input FILE: the player's keys, controller, mouse and touches as an input
// script. Each frame's changes go into a buffer made at the start (nothing is
// allocated while playing); the script is written when the game quits. The
// recording run steps fixed 1/60 s frames, as a replay does, so the waits
// between the steps are whole frames and the replay runs the same frames.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/InputFeed.h"

namespace kestrio {

struct Options;

class InputRecorder {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;  // changes kept (hours of play)

  InputRecorder();
  // After the frame's input is in, before the frame runs; the drawable size
  // turns pointer pixels into window fractions.
  void Frame(const Input& input, int width, int height);
  // The session as script text, ending after the last recorded frame.
  std::string Script(const std::string& header) const;
  bool Write(const std::string& path, const std::string& header, std::string& error) const;

  int frames() const { return frames_; }
  bool full() const { return full_; }
  std::size_t changes() const { return events_.size(); }
  int width() const { return static_cast<int>(width_); }
  int height() const { return static_cast<int>(height_); }

 private:
  enum class Kind : uint8_t { KeyDown, KeyUp, KeyTap, PadDown, PadUp, PadTap, PointerDown, PointerMove, PointerUp, PointerTap };
  struct Event {
    int32_t frame;
    Kind kind;
    uint8_t code;  // the key, the pad control, or the pointer slot (0 the mouse)
    float x, y;    // window fractions
  };
  void Add(Kind kind, int code, Vec2 at);

  std::vector<Event> events_;
  std::array<Vec2, Input::kMaxPointers> last_{};
  std::array<bool, static_cast<std::size_t>(PadControl::Count)> padHeld_{};
  int frames_ = 0;
  float width_ = 1, height_ = 1;
  bool full_ = false;
};

// The comment lines a recording starts with: how to replay it.
std::string RecordingHeader(const Options& opts, const InputRecorder& recorder);

}  // namespace kestrio
