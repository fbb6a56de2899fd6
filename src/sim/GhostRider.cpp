#include "sim/GhostRider.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"
#include "sim/RaceState.h"
#include "sim/Tuning.h"

namespace kestrio {

namespace {
constexpr double kStep = kReplayPoseSeconds;
// Below this forward speed the heading is left straight: a bike standing
// after a crash has no direction to face.
constexpr float kHeadingMinSpeed = 1.0f;
}  // namespace

double GhostTrack::duration() const { return poses_.empty() ? 0.0 : static_cast<double>(poses_.size() - 1) * kStep; }

float GhostTrack::Speed(std::size_t i, float ReplayPose::*axis) const {
  const std::size_t n = poses_.size();
  if (n < 2 || i >= n) return 0;
  const std::size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, n - 1);
  const double moved = static_cast<double>(poses_[b].*axis) - static_cast<double>(poses_[a].*axis);
  return static_cast<float>(moved / (static_cast<double>(b - a) * kStep));
}

GhostPose GhostTrack::At(double clock) const {
  GhostPose out;
  if (poses_.empty()) return out;
  const std::size_t last = poses_.size() - 1;
  const double at = std::max(0.0, clock) / kStep;
  if (!(at < static_cast<double>(last))) {
    // It stops where the best run stopped, standing upright.
    out.x = poses_[last].x;
    out.z = poses_[last].z;
    out.ended = true;
    return out;
  }
  const auto i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  const ReplayPose& a = poses_[i];
  const ReplayPose& b = poses_[i + 1];
  out.x = static_cast<float>(a.x + (b.x - a.x) * f);
  out.z = a.z + (static_cast<double>(b.z) - a.z) * f;
  const auto ff = static_cast<float>(f);
  // The last sample is where the run stopped: its speed is none.
  auto speed = [&](float ReplayPose::*axis) {
    return LerpUnclamped(Speed(i, axis), i + 1 == last ? 0.0f : Speed(i + 1, axis), ff);
  };
  const float vx = speed(&ReplayPose::x), vz = speed(&ReplayPose::z);
  // The bike strafes kStrafePerLean metres a second per degree of lean and
  // rolls kBodyRollPerLean degrees per degree: the same roll for the same drift.
  const float lean = vx / tuning::kStrafePerLean;
  out.roll = -lean * tuning::kBodyRollPerLean;
  // The bike leans by its steering times a gain that grows with speed.
  const float gain = (vz - tuning::kLeanSpeedOffset) * tuning::kLeanPerSpeed + tuning::kLeanBase;
  out.steer = gain > 0 ? Clamp(lean / gain, -1, 1) : 0.0f;
  out.heading = vz < kHeadingMinSpeed ? 0.0f : std::atan2(vx, vz) * kRad2Deg;
  return out;
}

void GhostRider::OnFirstEnable() {
  race_ = RaceState::Current();
  pose_ = track_.At(0);
}

void GhostRider::OnAfterFrame() { pose_ = track_.At(race_ ? race_->raceSeconds : 0.0); }

}  // namespace kestrio
