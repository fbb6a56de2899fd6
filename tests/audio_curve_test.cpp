#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/AnimationCurve.h"

namespace kestrio {
namespace {

// Hand-worked Hermite segment: keys (0, 0, out 2) and (2, 1, in −1), so the
// segment is 2 long and the tangents scale by 2. At s = 0.25:
//   h10 = 0.140625, h01 = 0.15625, h11 = −0.046875
//   v = 0.140625·2·2 + 0.15625·1 + (−0.046875)·2·(−1) = 0.8125
// At s = 0.5: v = 0.125·4 + 0.5 + (−0.125)·(−2) = 1.25 (overshoots the key).
// The unused tangents (k0 in, k1 out) are set to values that would change the result.
TEST(AnimationCurve, HermiteUsesOutTangentThenNextInTangentScaledBySegment) {
  AnimationCurve curve({Keyframe{0, 0, 9, 2}, Keyframe{2, 1, -1, 7}});
  struct Case { float t, expected; };
  const Case cases[] = {{0.5f, 0.8125f}, {1.0f, 1.25f}, {0.0f, 0.0f}, {2.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
}

TEST(AnimationCurve, PicksTheSegmentAroundT) {
  // Flat tangents: each segment is a smoothstep between its two keys.
  AnimationCurve curve({Keyframe{0, 0}, Keyframe{1, 10}, Keyframe{3, 4}});
  EXPECT_NEAR(curve.Evaluate(0.25f), 10 * 0.15625f, 1e-4f);
  EXPECT_NEAR(curve.Evaluate(2.0f), 7.0f, 1e-4f);        // middle of the second segment
  EXPECT_NEAR(curve.Evaluate(1.5f), 10 - 6 * 0.15625f, 1e-4f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);
}

TEST(AnimationCurve, HoldsEndValuesOutsideTheKeys) {
  AnimationCurve curve({Keyframe{0.2f, 3, 5, 5}, Keyframe{0.8f, -1, 5, 5}});
  EXPECT_FLOAT_EQ(curve.Evaluate(-100), 3);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 3);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.8f), -1);
  EXPECT_FLOAT_EQ(curve.Evaluate(42), -1);
  EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3);

  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(0.7f).Evaluate(-3), 0.7f);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(0.7f).Evaluate(3), 0.7f);
}

TEST(AnimationCurve, LinearCurveIsExactlyStraight) {
  AnimationCurve line = AnimationCurve::Linear(0, 0.5f, 1, 1.5f);
  for (float t : {0.1f, 0.3f, 0.5f, 0.9f}) EXPECT_NEAR(line.Evaluate(t), 0.5f + t, 1e-6f) << t;
}

TEST(AnimationCurve, SmoothKeysTakeTheNeighboursSlopeAndAreFlatAtTheEnds) {
  auto keys = AnimationCurve::SmoothKeys({{0, 0}, {1, 1}, {2, 4}});
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_FLOAT_EQ(keys[0].outTangent, 0);
  EXPECT_FLOAT_EQ(keys[1].inTangent, 2);   // (4 − 0) / (2 − 0)
  EXPECT_FLOAT_EQ(keys[1].outTangent, 2);
  EXPECT_FLOAT_EQ(keys[2].inTangent, 0);
  // First segment: 0.5·1 + (−0.125)·1·2 = 0.25.
  EXPECT_NEAR(AnimationCurve(keys).Evaluate(0.5f), 0.25f, 1e-6f);
  // The middle key is a turning point only when its neighbours are level.
  auto peak = AnimationCurve::SmoothKeys({{0, 0}, {1, 1}, {2, 0}});
  EXPECT_FLOAT_EQ(peak[1].inTangent, 0);
}

TEST(AnimationCurve, KeysAreKeptInTimeOrder) {
  AnimationCurve curve({Keyframe{1, 10}, Keyframe{0, 0}});
  EXPECT_FLOAT_EQ(curve.keys().front().time, 0);
  EXPECT_NEAR(curve.Evaluate(0.5f), 5, 1e-5f);
  EXPECT_EQ(curve.AddKey(Keyframe{0.5f, 100}), 1u);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 100);
  EXPECT_EQ(curve.length(), 3u);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
  float inf = std::numeric_limits<float>::infinity();
  AnimationCurve curve({Keyframe{0, 1, 0, inf}, Keyframe{1, 5}});
  EXPECT_FLOAT_EQ(curve.Evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 5);
}

}  // namespace
}  // namespace kestrio
