#pragma once
// Watching a replay: a camera that circles the bike at the viewer's angle
// and distance instead of the chase camera's. It only moves the camera, after
// the chase camera and its shake have, so the race itself never sees it.
#include "platform/Engine.h"

namespace kestrio {

// Where the viewer looks from.
struct OrbitView {
  float yaw = 150;     // degrees around the bike; 180 is straight behind it
  float pitch = 18;    // degrees above the road
  float distance = 9;  // metres

  // Turns by the viewer's keys: degrees and metres (clamped to sensible views).
  void Turn(float yawDegrees, float pitchDegrees, float closer);
};

class OrbitCamera : public ComponentOf<OrbitCamera> {
 public:
  bool active = false;
  OrbitView view;

  void OnAfterFrame() override;
};

}  // namespace kestrio
