/*
 * Implements the scalar, vector, colour and quaternion helpers on top of GLM. The blends clamp t
 * through Clamp01, except LerpUnclamped, which does the arithmetic for the scalar and colour ones.
 * Angles come in and go out as degrees and are converted to radians only around the trigonometry.
 * Inputs too short to normalise fall back to a fixed result in the axis, look and quaternion lerp
 * functions.
 */
#include "platform/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace kestrio {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float InverseLerp(float a, float b, float v) {
  // Equal ends would divide by zero. Reversed ends work: a = 10, b = 0, v = 2.5 gives -7.5 / -10 =
  // 0.75.
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

Vec3 LerpVec(const Vec3& a, const Vec3& b, float t) {
  t = Clamp01(t);
  return a + (b - a) * t;
}

Color LerpColor(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
          LerpUnclamped(a.a, b.a, t)};
}

float MoveTowards(float current, float target, float maxDelta) {
  // Landing exactly on the target prevents overshoot: 9 towards 10 with a step of 3 gives 10, not
  // 12.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

Quat QuatAngleAxis(float degrees, const Vec3& axis) {
  float len = glm::length(axis);
  if (len < 1e-12f) return QuatIdentity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

namespace {
// angleAxis about a unit axis; a zero angle (either sign) skips the sincos
// and gives the very same bits: cos(0) = 1 and sin(+-0) = +-0.
Quat AxisTurn(float degrees, const Vec3& axis) {
  const float a = degrees * kDeg2Rad;
  if (a == 0) return Quat(1.0f, axis * (a * 0.5f));
  return glm::angleAxis(a, axis);
}
}  // namespace

Quat QuatEuler(float pitchX, float yawY, float rollZ) {
  // Roll first, then pitch, then yaw: q = yaw * pitch * roll.
  Quat yaw = AxisTurn(yawY, Vec3(0, 1, 0));
  Quat pitch = AxisTurn(pitchX, Vec3(1, 0, 0));
  Quat roll = AxisTurn(rollZ, Vec3(0, 0, 1));
  return yaw * pitch * roll;
}

Quat QuatEuler(const Vec3& e) { return QuatEuler(e.x, e.y, e.z); }

namespace {
float Wrap360(float deg) {
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must become 0 to stay in
  // [0, 360).
  if (r >= 360.0f) r = 0.0f;
  return r;
}
}  // namespace

Vec3 EulerAngles(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
  // R = Ry * Rx * Rz: m(1,2) = -sin(pitch), m(0,2) = sin(yaw)cos(pitch),
  // m(2,2) = cos(yaw)cos(pitch), m(1,0) = cos(pitch)sin(roll), m(1,1) = cos(pitch)cos(roll).
  auto at = [&](int row, int col) { return m[col][row]; };
  // Rounding can push the value just past 1, where asin would return NaN.
  float sp = Clamp(-at(1, 2), -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  // Holds up to about 89.7 degrees of pitch; beyond that cos(pitch) is too small for both atan2
  // calls.
  if (std::fabs(sp) < 0.99999f) {
    yaw = std::atan2(at(0, 2), at(2, 2));
    roll = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: put everything into yaw.
    roll = 0;
    // With roll at 0, m(2,0) is -sin(yaw) and m(0,0) is cos(yaw), whatever the pitch.
    yaw = std::atan2(-at(2, 0), at(0, 0));
  }
  return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quat QuatLerp(const Quat& a, const Quat& bIn, float t) {
  t = Clamp01(t);
  Quat b = bIn;
  // q and -q are the same rotation; flipping b takes the shorter way.
  if (glm::dot(a, b) < 0) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  float len = glm::length(r);
  return len > 1e-12f ? r / len : a;
}

Quat QuatSlerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-12f) return QuatIdentity();
  Vec3 z = forward / len;
  // This order gives +x for up = +y and forward = +z.
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Looking straight along up: any perpendicular will do.
    x = glm::cross(std::fabs(z.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
  }
  // x must have unit length before y is derived from it, or the matrix would not be a pure
  // rotation for quat_cast.
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace kestrio
