#include "platform/ui/UiOverlay.h"

#include <cstddef>

#include "platform/Engine.h"

namespace kestrio {

void UiOverlay::SetScreen(Engine& engine, int width, int height) {
  if (width <= 0 || height <= 0) return;
  DeviceState& d = engine.device();
  d.screenWidth = width;
  d.screenHeight = height;
}

void UiOverlay::Feed(const Input& input, int width, int height) {
  SetScreen(*engine_, width, height);
  const auto& pointers = input.pointers();
  bool lost = false;
  for (std::size_t i = 0; i < pointers.size(); ++i) {
    const Pointer& p = pointers[i];
    const int id = static_cast<int>(i);  // the slot stays with its finger while it is down
    const Vec2 at = p.position;
    if (p.pressed && !down_[i]) {
      events_.PointerDown(id, at.x, at.y);
      down_[i] = true;
    } else if (down_[i] && (at.x != last_[i].x || at.y != last_[i].y)) {
      events_.PointerMove(id, at.x, at.y);
    }
    if (down_[i] && p.released) {
      events_.PointerUp(id, at.x, at.y);
      down_[i] = false;
    } else if (down_[i] && !p.down) {
      lost = true;  // let go without a release (focus lost, input cleared)
    }
    last_[i] = at;
  }
  // Nothing clicks on a lost focus: every held widget is let go.
  if (lost) {
    events_.CancelAll();
    down_.fill(false);
  }
}

void UiOverlay::Draw(Engine& engine, int width, int height) {
  SetScreen(engine, width, height);
  if (!renderer_.ready()) {
    if (initTried_) return;
    initTried_ = true;
    if (!renderer_.Init()) return;
  }
  renderer_.Draw(engine, width, height);
}

}  // namespace kestrio
