#pragma once
// How held steering buttons become a steering value, one running frame at a
// time. The player's controller and the autopilot both steer by it, so a race
// ridden by either moves the bike by the same arithmetic.

namespace kestrio {

// Held buttons move the value at 6 a second towards their side, and back to
// the centre when neither (or both) is held; it stays within [-1, 1].
float ButtonSteer(float steer, bool left, bool right, float dt);

// The new value follows last frame's `old` with `damping` per second. It is
// 0 while the first race's controls are still locked by the tutorial.
float SmoothSteer(float old, float steer, float damping, float dt);

}  // namespace kestrio
