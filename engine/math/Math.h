#pragma once
// Conventions on top of glm. World space is left-handed in meaning (+X right,
// +Y up, +Z forward) but the numbers are plain glm: a rotation of +90 degrees
// about Y takes +Z to +X, which is a turn to the right, and +90 about X takes
// +Z to -Y, which pitches forward down. Euler angles are degrees applied
// about Z first, then X, then Y.

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hush {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  Vec4 vec() const { return {r, g, b, a}; }
  static Color fromVec(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees, applied about Z, then X, then Y.
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }

// Euler angles in degrees (each in [0, 360)) that euler() turns back into q.
Vec3 eulerAngles(const Quat& q);

// Rotation whose forward (+Z) axis points along forward and whose up axis
// lies in the plane of forward and up. A zero forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

// Rotation by angle degrees about axis.
Quat angleAxis(float degrees, const Vec3& axis);

// Angle in degrees between two directions, 0..180.
float angle(const Vec3& a, const Vec3& b);
// Angle in degrees between two rotations, 0..180.
float angle(const Quat& a, const Quat& b);

// Shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float from, float to);

float lerp(float a, float b, float t);  // t clamped to 0..1
float lerpUnclamped(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // t clamped to 0..1
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped, shortest way
Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
// Normalised linear blend, the shortest way; t clamped.
Quat nlerp(const Quat& a, const Quat& b, float t);
Color lerp(const Color& a, const Color& b, float t);

float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);

float clamp01(float v);
float inverseLerp(float a, float b, float v);

// Direction with its vertical component dropped (not renormalised).
inline Vec3 flatten(const Vec3& v) { return {v.x, 0.0f, v.z}; }

Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);

}  // namespace math
}  // namespace hush
