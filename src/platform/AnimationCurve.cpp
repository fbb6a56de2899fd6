/*
 * Evaluates a curve through keys in time order, using cubic Hermite segments between neighbours
 * and the end values outside them. The constructor sorts and AddKey inserts in place, because
 * Evaluate finds its segment by binary search.
 */
#include "platform/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace kestrio {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A stable sort keeps keys of equal time in the order given.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

std::vector<Keyframe> AnimationCurve::SmoothKeys(std::initializer_list<CurvePoint> points) {
  std::vector<CurvePoint> p(points);
  std::stable_sort(p.begin(), p.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.time < b.time; });
  std::vector<Keyframe> keys(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    float slope = 0;
    // Inner points take the slope between their neighbours: for (0,0), (1,4), (2,2) the middle one
    // gets (2 - 0) / 2 = 1. End points stay flat.
    if (i > 0 && i + 1 < p.size()) {
      float span = p[i + 1].time - p[i - 1].time;
      if (span > 0) slope = (p[i + 1].value - p[i - 1].value) / span;
    }
    keys[i] = {p[i].time, p[i].value, slope, slope};
  }
  return keys;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({Keyframe{0, value, 0, 0}}); }

std::size_t AnimationCurve::AddKey(const Keyframe& key) {
  // A key goes after those of equal time: adding time 1 to 0, 1, 1, 2 returns index 3.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  auto index = at - keys_.begin();  // before the insert, which may reallocate
  keys_.insert(at, key);
  return static_cast<std::size_t>(index);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (!(t > keys_.front().time)) return keys_.front().value;  // also NaN
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; the segment is [hi - 1, hi].
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  // The range checks above put t after the first key and before the last, so both neighbours
  // exist.
  const Keyframe& k0 = *(hi - 1);
  const Keyframe& k1 = *hi;
  float dt = k1.time - k0.time;
  if (!(dt > 0)) return k1.value;
  // A non-finite tangent marks a step: the left value holds until the next key.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are per unit of time, so dt scales them to the segment. From (0,0) to (1,10) with
  // both tangents 10, t = 0.5 gives 0 + 1.25 + 5 - 1.25 = 5.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace kestrio
