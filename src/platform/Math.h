#pragma once
// Vector maths and the small numeric helpers every subsystem shares.
// Left-handed world: x right, y up, z forward. Euler angles in degrees,
// applied roll (z), then pitch (x), then yaw (y).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/mat4x4.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kestrio {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
};

Color LerpColor(const Color& a, const Color& b, float t);

// lerp with t clamped to [0, 1]; inverse lerp clamps its result.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
Vec3 LerpVec(const Vec3& a, const Vec3& b, float t);
float MoveTowards(float current, float target, float maxDelta);

// Quaternions. Lerp is the normalised blend along the shorter way.
Quat QuatIdentity();
Quat QuatEuler(float pitchX, float yawY, float rollZ);   // degrees; roll, then pitch, then yaw
Quat QuatEuler(const Vec3& eulerDegrees);
Vec3 EulerAngles(const Quat& q);                          // each in [0, 360)
Quat QuatAngleAxis(float degrees, const Vec3& axis);
Quat QuatLerp(const Quat& a, const Quat& b, float t);
Quat QuatSlerp(const Quat& a, const Quat& b, float t);
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

}  // namespace kestrio
