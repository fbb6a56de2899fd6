#pragma once
// The ghost: the player's best run riding along. It follows the best run's
// recorded track by the race's clock and touches nothing else in the race:
// no collider, no traffic, no coins, no score. What it looks like is the
// presentation's business; this only says where it is.
#include <cstddef>
#include <span>
#include <vector>

#include "data/Replay.h"
#include "platform/Engine.h"

namespace kestrio {

class RaceState;

// Where the ghost is at one moment, and how it sits on the road.
struct GhostPose {
  float x = 0;        // across the road, metres
  double z = 0;       // along the road, metres (the bike's RoadZ)
  float roll = 0;     // degrees about z, as the player's bike leans for the same sideways speed
  float heading = 0;  // degrees about y, the way the track runs
  float steer = 0;    // -1..1: the steering that leans a bike so at this speed (turns the handlebar)
  bool ended = false; // at its last pose: the best run ended here
};

// A track sampled every kReplayPoseSeconds from clock 0, read at any clock:
// positions blend linearly between samples, the sideways and forward speeds
// blend between each sample's central difference, so the lean turns smoothly
// instead of stepping every sample.
class GhostTrack {
 public:
  GhostTrack() = default;
  explicit GhostTrack(std::vector<ReplayPose> poses) : poses_(std::move(poses)) {}

  bool empty() const { return poses_.empty(); }
  std::size_t size() const { return poses_.size(); }
  double duration() const;  // the clock of the last sample
  GhostPose At(double clock) const;

 private:
  // Metres per second along `axis` at sample i: central differences, one
  // sided at the ends (zero past them).
  float Speed(std::size_t i, float ReplayPose::*axis) const;

  std::vector<ReplayPose> poses_;
};

class GhostRider : public ComponentOf<GhostRider> {
 public:
  GhostRider() = default;
  explicit GhostRider(std::vector<ReplayPose> poses) : track_(std::move(poses)) {}

  const GhostTrack& track() const { return track_; }
  // This frame's pose, from the clock as it stands after the bike has moved.
  const GhostPose& pose() const { return pose_; }
  double RoadZ() const { return pose_.z; }

  void OnFirstEnable() override;
  void OnAfterFrame() override;

 private:
  GhostTrack track_;
  GhostPose pose_;
  const RaceState* race_ = nullptr;
};

}  // namespace kestrio
