/*
 * Keeps a running average of the frame time and draws it as one line of text after the frame's
 * update. A duplicate neither measures nor draws.
 */
#include "diagnostics/FramesCounter.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/UiLabel.h"

namespace kestrio {

void FramesCounter::OnCreate() { duplicate_ = !ClaimInstance(this); }

void FramesCounter::OnDestroyed() {
  if (!duplicate_) ReleaseInstance(this);
}

void FramesCounter::OnFrame() {
  if (duplicate_) return;
  // Moves a tenth of the way to the new reading: from 0.010 s, a 0.020 s frame gives 0.011.
  deltaTime += (engine().time().unscaledDeltaTime - deltaTime) * kSmoothing;
}

std::string_view FramesCounter::Line(int memoryMB) {
  // Before the first frame there is no rate to show: 0 rather than infinity.
  const double rate = deltaTime > 0 ? std::nearbyint(1.0 / deltaTime) : 0.0;
  const int n = std::snprintf(line_, sizeof line_, "%.1f ms (%.0f fps - %d) %s", deltaTime * 1000.0, rate, memoryMB,
                              fps.c_str());
  // snprintf returns the length the whole text needed, so a long fps text is cut to the 191
  // characters line_ can hold.
  return {line_, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line_ - 1)};
}

void FramesCounter::OnAfterFrame() {
  if (duplicate_) return;
  const DeviceState& d = engine().device();
  const int s = FontSize(d.screenHeight);
  UiLabel::Draw(engine(), UiBox{0, 0, static_cast<float>(d.screenWidth), static_cast<float>(s)},
                Line(d.systemMemoryMB), static_cast<float>(s), Color{1, 1, 1, 1}, UiHAlign::Left, UiVAlign::Top);
}

}  // namespace kestrio
