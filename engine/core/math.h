#pragma once
// Vectors, rotations and colours of the scene, on GLM.
// The world is left-handed like a headset's: +X right, +Y up, +Z forward. A positive turn about
// +Y turns the forward axis towards the right.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Euler angles in degrees, applied as a turn about z, then x, then y (all about the world axes),
// which is y, then x, then z about the axes each turn leaves.
Quat quatFromEulerDegrees(Vec3 degrees);
Vec3 eulerDegreesFromQuat(Quat q);

Quat angleAxis(float degrees, Vec3 axis);

// The rotation whose forward axis points along `forward` and whose up axis leans towards `up`.
// A zero `forward` yields the identity.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

// The shortest-arc rotation that turns direction `from` onto direction `to`.
Quat fromToRotation(Vec3 from, Vec3 to);

}  // namespace tf
