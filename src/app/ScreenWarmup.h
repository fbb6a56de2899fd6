#pragma once
// Builds the layouts of the screens that come next, one a frame and out of
// sight (under an inactive object), while the start screen is up anyway: their
// sprites (with those their "sprite:" settings name for the code to switch to)
// are packed and their texts' glyphs made, and the renderer uploads both with
// the next frame, so those screens find everything ready when they open.
// Nothing of the copies is kept: each is destroyed in the frame that built it.
// Then the other steps run, one a frame (reading sound clips). Stops once a
// scene load has begun (those frames are the start's own), and does nothing
// where nothing is drawn.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/UiText.h"

namespace kestrio {

class ScreenWarmup : public ComponentOf<ScreenWarmup> {
 public:
  std::vector<std::string> layouts;            // layout assets, in the order they are needed
  std::vector<std::function<void()>> steps;     // after the layouts

  void OnFrame() override;

  std::size_t warmed() const { return next_; }  // layouts and steps done

 private:
  std::size_t next_ = 0;
  std::vector<UiWarmedFace> faces_;
};

}  // namespace kestrio
