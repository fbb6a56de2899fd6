#pragma once
// One frame's controls of the race core, and where they come from: the
// player's input controller (its buttons pressed by the player, the HUD or
// the app's keys), the autopilot, or anything that plays controls back. The
// bike reads whichever the race scene chose and never asks which it is.

namespace kestrio {

struct RaceInput {
  float steer = 0;  // -1 full left .. 1 full right
  bool throttle = false;
  bool brake = false;
};

class RaceInputSource {
 public:
  virtual RaceInput Read() const = 0;

 protected:
  ~RaceInputSource() = default;
};

}  // namespace kestrio
