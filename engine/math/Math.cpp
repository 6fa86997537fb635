/*
 * Implements the engine's rotation, interpolation and stepping helpers on top of glm, with angles
 * in degrees at the interface and radians inside. The Euler conversions are a pair: eulerAngles
 * takes apart the very matrix product that euler builds, so a change to the order in one must be
 * made in the other. Clamped blends pass through clamp01 to limit the factor, and rotateTowards is
 * built from the quaternion angle and slerp.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace hush::math {

// The axis may have any length except zero, which cannot be normalised and would give NaN.
Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

Quat euler(const Vec3& d) {
  const Quat qx = glm::angleAxis(d.x * kDegToRad, kRight);
  const Quat qy = glm::angleAxis(d.y * kDegToRad, kUp);
  const Quat qz = glm::angleAxis(d.z * kDegToRad, kForward);
  return qy * qx * qz;
}

namespace {
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  // fmod keeps the sign, so -30 becomes 330. A tiny negative such as -1e-9 rounds to exactly 360
  // when 360 is added, and the next line turns that into 0.
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Vec3 eulerAngles(const Quat& qIn) {
  // R = Ry * Rx * Rz. Its elements give: m[2][1] (row 1, col 2) = -sin(x).
  const Quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[col][row].
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x, y, z;
  // Beyond this limit, about 89.92 degrees of pitch, cos(x) is nearly zero. The atan2 arguments
  // below all carry cos(x) as a factor, so they would be mostly rounding noise.
  if (std::abs(sx) < 0.999999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < kEpsilon) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  // Up cross forward gives right in this convention: +Y cross +Z is +X. Swapping the operands
  // would mirror the axes, and the matrix would no longer be a rotation.
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < kEpsilon) {
    // Forward is parallel to up: pick any perpendicular right axis.
    r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float angle(const Vec3& a, const Vec3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
  const float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * kRadToDeg;
}

float angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
  // half the angle, hence the doubling.
  const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRadToDeg;
}

float deltaAngle(float from, float to) {
  // From 350 to 10 the difference is -340, which becomes 20. Exactly -180 is turned into 180.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Color lerp(const Color& a, const Color& b, float t) {
  return Color::fromVec(glm::mix(a.vec(), b.vec(), clamp01(t)));
}

Quat slerpUnclamped(const Quat& a, const Quat& b, float t) {
  // Of the two quaternions for b's rotation, takes the one nearer to a, so the blend does not go
  // the long way round.
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(glm::slerp(a, bb, t));
}
Quat slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat nlerp(const Quat& a, const Quat& b, float t) {
  const Quat bb = glm::dot(a, b) < 0 ? -b : b;
  const float u = clamp01(t);
  return glm::normalize(a * (1.0f - u) + bb * u);
}

float inverseLerp(float a, float b, float v) {
  if (std::abs(b - a) < 1e-12f) return 0.0f;
  return clamp01((v - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDelta || dist < kEpsilon) return target;
  return current + d / dist * maxDelta;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float a = angle(from, to);
  // Also keeps the division below from meeting zero. Because angle() reports 0 for rotations less
  // than about 0.16 degrees apart, the last small step lands exactly on the target.
  if (a < 1e-4f) return to;
  return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
}

Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s) {
  // Scaling the columns equals multiplying by the scale on the right, so a point is scaled, then
  // rotated, then moved.
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t, 1.0f);
  return m;
}

}  // namespace hush::math
