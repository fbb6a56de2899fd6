// Random ranges, half-to-even rounding, the game's text formats and the axis conventions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <glm/geometric.hpp>

#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Text.h"

namespace kestrio {
namespace {

TEST(RandomNumbers, SameSeedSameSequenceDifferentSeedDifferent) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.NextU64();
    EXPECT_EQ(x, b.NextU64());
    differs |= x != c.NextU64();
  }
  EXPECT_TRUE(differs);
  a.Seed(7);
  b.Seed(7);
  EXPECT_EQ(a.RangeInt(0, 1000), b.RangeInt(0, 1000));
}

TEST(RandomNumbers, RangesKeepTheirEnds) {
  Random r(1);
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) {
    int v = r.RangeInt(-2, 3);
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);  // b excluded
    ints.insert(v);
  }
  // Two thousand draws over five values make it all but certain that each of -2 to 2 turns up, so
  // both ends are reached.
  EXPECT_EQ(ints.size(), 5u);
  EXPECT_EQ(r.RangeInt(5, 5), 5);
  EXPECT_EQ(r.RangeInt(5, 1), 5);
  // The span here is 2^32 - 1, which does not fit in a 32-bit int, so the width cannot be worked
  // out in that type.
  EXPECT_EQ(r.RangeInt(INT32_MIN, INT32_MAX) < INT32_MAX, true);

  // Each starts at the opposite end, so only the draws can move them into place. With 20000 draws
  // for each, missing the outer thousandth has a chance of about e^-20.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = r.RangeFloat(2, 4);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 4.0f);
    lo = std::min(lo, r.Value());
    hi = std::max(hi, r.Value());
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(r.RangeFloat(3, 3), 3.0f);
}

TEST(RandomNumbers, InsideUnitSphereFillsTheBall) {
  Random r(9);
  int inner = 0;
  const int n = 20000;
  Vec3 mean(0);
  for (int i = 0; i < n; ++i) {
    Vec3 p = r.InsideUnitSphere();
    float len = glm::length(p);
    ASSERT_LE(len, 1.0f + 1e-6f);
    if (len < 0.5f) ++inner;
    mean += p;
  }
  // Uniform in volume: an eighth of the points fall inside radius 0.5.
  EXPECT_NEAR(static_cast<double>(inner) / n, 0.125, 0.01);
  // Points spread evenly in a ball average to its centre. With 20000 of them the chance drift is
  // about 0.005, so 0.02 leaves room while still showing a lean to one side.
  EXPECT_LT(glm::length(mean / static_cast<float>(n)), 0.02f);
}

TEST(Rounding, HalfToEvenOnTheWrittenDigits) {
  struct IntCase {
    double v;
    int expected;
  };
  const IntCase ints[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}};
  for (const auto& c : ints) EXPECT_EQ(RoundToInt(c.v), c.expected) << c.v;

  struct Case {
    float v;
    float expected;
  };
  // The float's short decimal text decides, not its exact binary value: 6.115f is stored below
  // 6.115, yet counts as a tie between 6.11 and 6.12 and goes to the even digit 2. Near -4194304.5
  // floats are 0.5 apart, so that value comes back unchanged.
  const Case twos[] = {
      {0.125f, 0.12f}, {0.375f, 0.38f}, {2.675f, 2.68f},  // as written: 2.675 -> 8 is even
      {1.005f, 1.0f},  {1.015f, 1.02f}, {-0.125f, -0.12f}, {3.14159f, 3.14f},
      {1.2f, 1.2f},    {100.0f, 100.0f}, {0.004f, 0.0f},
      // Stored just below the written tie, rounded as written all the same.
      {6.115f, 6.12f}, {-2.675f, -2.68f}, {1.135f, 1.14f}, {0.015f, 0.02f},
      {13.7449f, 13.74f}, {123456.789f, 123456.79f}, {-4194304.5f, -4194304.5f},
  };
  for (const auto& c : twos) EXPECT_EQ(Round2(c.v), c.expected) << c.v;
  for (float v : {-0.005f, -0.004f, -1e-30f}) {
    EXPECT_EQ(Round2(v), 0.0f) << v;
    // 0.0f == -0.0f is true, so the comparison above cannot see the sign.
    EXPECT_FALSE(std::signbit(Round2(v))) << v;  // no -0
  }
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.005, 2), 1.0);
  EXPECT_DOUBLE_EQ(RoundHalfEven(0.0625, 3), 0.062);
  EXPECT_DOUBLE_EQ(RoundHalfEven(2.5, 0), 2.0);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1234.5678, 1), 1234.6);
}

TEST(TextFormats, FloatsPaddingBooleansAndArguments) {
  struct Case {
    float v;
    const char* text;
  };
  // Seven significant digits are kept: 1234567 prints in full, while 12345678 has eight and turns
  // to the exponent form. Among small values, 0.0001 stays plain and 1e-7 does not.
  const Case floats[] = {{15, "15"},        {1.25f, "1.25"},     {0.5f, "0.5"},          {0.1f, "0.1"},
                         {-2.75f, "-2.75"}, {1234567, "1234567"}, {12345678, "1.234568E+07"},
                         {1e-7f, "1E-07"},  {0.0001f, "0.0001"}, {-0.0f, "0"},           {3.1415927f, "3.141593"}};
  for (const auto& c : floats) EXPECT_EQ(FormatFloat(c.v), c.text) << c.v;

  // Rounding is half to even, so 2.5 gives 002 and 99.6 gives 100. The sign does not count towards
  // the three digits: -3 gives -003.
  const Case pads[] = {{7, "007"}, {1234, "1234"}, {-3, "-003"}, {0, "000"}, {2.5f, "002"}, {99.6f, "100"}};
  for (const auto& c : pads) EXPECT_EQ(FormatPad3(c.v), c.text) << c.v;

  // Whole numbers read as printf writes them, and a short buffer holds what fits.
  for (const int v : {0, 7, -7, 42, 999, 1000, -1000, 123456789, INT_MAX, INT_MIN})
    for (const int width : {1, 3, 12}) {
      char want[64], got[64];
      std::snprintf(want, sizeof want, "%0*d", width, v);
      EXPECT_EQ(FormatIntTo(got, sizeof got, v, width), static_cast<int>(std::strlen(want))) << v << " " << width;
      EXPECT_STREQ(got, want) << v << " " << width;
    }
  // Room for two characters and the terminator. The filler shows that the terminator is written,
  // and the returned 5 is the full length of -1234, so a caller can tell that the text was cut.
  char small[3] = {'#', '#', '#'};
  EXPECT_EQ(FormatIntTo(small, sizeof small, -1234), 5);
  EXPECT_STREQ(small, "-1");

  EXPECT_STREQ(FormatBool(true), "True");
  EXPECT_STREQ(FormatBool(false), "False");
  EXPECT_EQ(FormatArgs("{0} km in {1}s", {"1.5", "30"}), "1.5 km in 30s");
  EXPECT_EQ(FormatArgs("{1}{0}{1}", {"a", "b"}), "bab");
  // Doubled braces come out single, an index with no argument stays as written, and the 000 format
  // has no effect on a text argument.
  EXPECT_EQ(FormatArgs("{{0}} {2} {0:000}", {"x"}), "{0} {2} x");
}

TEST(Conventions, AxesAndEulerOrder) {
  auto near = [](const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-5f; };
  // +z roll maps +x to +y; +y yaw maps +z to +x; +x pitch maps +y to +z.
  EXPECT_TRUE(near(QuatEuler(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0)));
  EXPECT_TRUE(near(QuatEuler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0)));
  EXPECT_TRUE(near(QuatEuler(90, 0, 0) * Vec3(0, 1, 0), Vec3(0, 0, 1)));
  // Roll first, then pitch, then yaw.
  Quat q = QuatEuler(30, 60, 45);
  // In a quaternion product the rightmost factor acts first, so the roll about z stands last.
  Quat manual = QuatAngleAxis(60, {0, 1, 0}) * QuatAngleAxis(30, {1, 0, 0}) * QuatAngleAxis(45, {0, 0, 1});
  EXPECT_TRUE(near(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3)));

  struct Case {
    Vec3 in, out;
  };
  const Case round[] = {{{30, 60, 45}, {30, 60, 45}},   {{-10, 0, 0}, {350, 0, 0}},
                        {{0, -90, 0}, {0, 270, 0}},     {{0, 0, -15}, {0, 0, 345}},
                        {{10, 370, 20}, {10, 10, 20}},  {{0, 0, 0}, {0, 0, 0}}};
  for (const auto& c : round) {
    Vec3 e = EulerAngles(QuatEuler(c.in));
    EXPECT_TRUE(near(e, c.out) || glm::length(e - c.out) < 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z
                                                                  << " -> " << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
  }
  // Straight up or down still reads back the same rotation.
  Quat up = QuatEuler(90, 30, 0);
  EXPECT_TRUE(near(QuatEuler(EulerAngles(up)) * Vec3(1, 2, 3), up * Vec3(1, 2, 3)));

  Quat look = LookRotation({1, 0, 0});
  EXPECT_TRUE(near(look * Vec3(0, 0, 1), Vec3(1, 0, 0)));
  EXPECT_TRUE(near(look * Vec3(0, 1, 0), Vec3(0, 1, 0)));
}

TEST(Conventions, EulerWithZeroAnglesGivesTheSameBitsAsTheFullProduct) {
  // Races replay bit for bit: skipping the work for zero angles must not change a bit, signed zeros included.
  auto full = [](const Vec3& e) {
    return glm::angleAxis(e.y * kDeg2Rad, Vec3(0, 1, 0)) * glm::angleAxis(e.x * kDeg2Rad, Vec3(1, 0, 0)) *
           glm::angleAxis(e.z * kDeg2Rad, Vec3(0, 0, 1));
  };
  // -0.0f equals 0 in a test for zero, so a shortcut takes it too and must still give the signs of
  // the full product.
  const Vec3 cases[] = {{0, 0, 0},      {-0.0f, 0, -0.0f}, {0, 137.25f, 0}, {0, -0.0f, 0},   {0, 0, -12.5f},
                        {-0.0f, 250, 0}, {33, 0, 0},       {0, 190, -0.0f}, {5, 0, 7},       {30, 60, 45}};
  for (const Vec3& e : cases) {
    const Quat a = QuatEuler(e), b = full(e);
    // Compares bytes because == would take 0 and -0 for equal.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Conventions, LerpsClampAndQuaternionLerpTakesTheShortWay) {
  EXPECT_EQ(Lerp(0, 10, 1.5f), 10.0f);
  EXPECT_EQ(Lerp(0, 10, -1), 0.0f);
  EXPECT_EQ(LerpUnclamped(0, 10, 1.5f), 15.0f);
  EXPECT_EQ(InverseLerp(0, 10, 20), 1.0f);
  EXPECT_EQ(InverseLerp(0, 10, 5), 0.5f);
  EXPECT_EQ(InverseLerp(3, 3, 5), 0.0f);
  EXPECT_EQ(MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(MoveTowards(9, 10, 3), 10.0f);
  EXPECT_EQ(LerpColor(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 2), Color(1, 1, 1, 1));

  Quat a = QuatEuler(0, 10, 0);
  // Added as they stand, the two would largely cancel and miss the 20 degrees midway, so QuatLerp
  // has to allow for the opposite signs.
  Quat b = -QuatEuler(0, 30, 0);  // same rotation, opposite sign
  Quat mid = QuatLerp(a, b, 0.5f);
  EXPECT_NEAR(EulerAngles(mid).y, 20.0f, 1e-3f);
  // A plain average of the two, signs matched, would have length about 0.996, so the result must
  // be normalised.
  EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace kestrio

#include "platform/AnimationCurve.h"

namespace kestrio {
namespace {

TEST(Curves, HermiteBetweenKeysAndHeldOutside) {
  // A key is time, value, incoming slope, outgoing slope.
  AnimationCurve flat{{0, 0, 0, 0}, {1, 1, 0, 0}};  // flat tangents at both ends
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  AnimationCurve shaped{{1, 1, 0, 0}, {0, 0, 0, 2}, {2, 0, 0, 0}};  // keys given out of order
  struct Case {
    const AnimationCurve* curve;
    float t, expected;
  };
  // At 0.25 flat gives 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625. At 0.5 the outgoing slope of 2 in
  // shaped adds 2 * 0.125 to the 0.5 that flat slopes would give.
  const Case cases[] = {
      {&flat, 0.5f, 0.5f},   {&flat, 0.25f, 0.15625f},  // smooth, not linear
      {&flat, -1, 0},        {&flat, 3, 1},             // held outside
      {&line, 0.5f, 1.0f},   {&line, 1.5f, 3.0f},
      {&shaped, 0.5f, 0.75f}, {&shaped, 1.0f, 1.0f}, {&shaped, 1.5f, 0.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << c.t;
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  EXPECT_EQ(AnimationCurve::Constant(3).Evaluate(10), 3.0f);
  AnimationCurve added;
  added.AddKey({1, 10, 0, 0});
  added.AddKey({0, 0, 0, 0});
  // AddKey keeps the keys in time order, so the one added last comes first here.
  EXPECT_EQ(added.keys().front().time, 0.0f);
}

}  // namespace
}  // namespace kestrio
