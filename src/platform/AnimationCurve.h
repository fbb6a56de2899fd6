#pragma once
// Keyframed curves: cubic Hermite between keys, the end values held outside.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace kestrio {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per unit of time)
  float outTangent = 0;  // slope leaving the key
};

struct CurvePoint {
  float time = 0;
  float value = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time (keys with equal times keep their order).
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Keys through the points with auto tangents, as a new key gets them by
  // default: the slope between the two neighbours, flat at the first and last key.
  static std::vector<Keyframe> SmoothKeys(std::initializer_list<CurvePoint> points);
  // Straight line from (t0, v0) to (t1, v1): both keys carry the line's slope.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

  // Segment k0 → k1 uses k0's out tangent and k1's in tangent, scaled by the
  // segment length. An infinite tangent makes the segment a step (holds k0).
  // An empty curve evaluates to 0.
  float Evaluate(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  std::size_t length() const { return keys_.size(); }
  // Inserts in time order; returns the new key's index.
  std::size_t AddKey(const Keyframe& key);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace kestrio
