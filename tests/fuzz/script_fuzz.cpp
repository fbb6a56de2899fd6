// libFuzzer target: any bytes as an input script, read the way --input reads
// one before anything starts. It either gives steps or names a line; every
// step it gives stays inside the ranges the player loop relies on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kestrio::InputScript script;
  std::string error;
  if (!kestrio::ParseInputScript(text, script, error)) {
    // A refusal names the line it stopped at.
    if (error.empty() || error[0] < '1' || error[0] > '9') __builtin_trap();
    return 0;
  }
  for (const kestrio::ScriptStep& s : script.steps) {
    if (s.line < 1 || s.frames < 0 || s.frames > kestrio::SecondsToFrames(24 * 3600)) __builtin_trap();
    if (s.finger < -1 || s.finger > 9) __builtin_trap();
    for (const kestrio::Vec2& p : s.points)
      if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1)) __builtin_trap();
  }
  return 0;
}
