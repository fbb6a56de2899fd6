#pragma once
// An input script: a play session as data, one JSON object per line (JSON
// Lines; blank lines and lines starting with # are skipped).
//
//   {"wait": 1.5}                                  let 1.5 s of unscaled game time pass
//   {"press": "pauseButton"}                       press and release a shown widget at its centre
//   {"key": "Escape"}  {"key": "Left", "hold": 0.8}
//   {"pad": "Start"}  {"pad": "RightTrigger", "hold": 3}   a game controller's control
//   {"tap": [0.5, 0.9]}  {"drag": [[0.7, 0.5], [0.3, 0.5]], "seconds": 0.3}
//   {"expect": "reward", "text": "328"}  {"expect": "reward", "contains": "32"}
//   {"screenshot": "end.png"}
//
// Times are whole frames of 1/60 s (rounded); points are normalized window
// coordinates, origin top left. "hold" on a tap, "finger": N (a touch
// instead of the mouse) on taps, drags and presses, and "overlap": true on
// keys, pad controls, taps and drags (the next step starts at once, alongside) are what
// a recording needs to replay a session frame for frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/InputFeed.h"
#include "platform/Math.h"

namespace kestrio {

enum class StepKind { Wait, Press, Key, Pad, Tap, Drag, Expect, Screenshot };

struct ScriptStep {
  StepKind kind = StepKind::Wait;
  int line = 0;             // 1-based line in the file
  int frames = 0;           // wait; key and tap hold; drag length
  std::string name;         // press / expect: the widget; screenshot: the file
  std::string text;         // expect
  bool contains = false;    // expect: "contains" instead of "text"
  Key key = Key::Escape;
  PadControl pad = PadControl::A;
  std::vector<Vec2> points; // tap: one; drag: two or more (normalized, top left origin)
  int finger = -1;          // -1: the mouse
  bool overlap = false;
};

struct InputScript {
  std::string file;         // for messages
  std::vector<ScriptStep> steps;
};

constexpr int kScriptFramesPerSecond = 60;
int SecondsToFrames(double seconds);

// Parses script text. On a malformed line returns false with error set to
// "LINE: what is wrong".
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error);
// Reads and parses a file; error names the file (and line).
bool LoadInputScript(const std::string& path, InputScript& out, std::string& error);
// The same check without keeping the steps.
bool CheckInputScript(const std::string& path, std::string& error);

}  // namespace kestrio
