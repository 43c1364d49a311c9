/*
 * Converts between degrees, directions and unit quaternions. The two Euler functions are a pair:
 * the column reading holds only for the y * x * z product, so change both together. Where a cross
 * product would vanish, the direction functions pick another axis.
 */
#include "engine/core/math.h"

#include <cmath>

namespace tf {

Quat quatFromEulerDegrees(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, kRight);
  const Quat qy = glm::angleAxis(r.y, kUp);
  const Quat qz = glm::angleAxis(r.z, kForward);
  return glm::normalize(qy * qx * qz);
}

Vec3 eulerDegreesFromQuat(Quat q) {
  // Inverse of y * x * z: read the rotation matrix's columns.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  // At x = ±90 the cosine of x, a factor of the four elements read here, vanishes and atan2 has
  // nothing to go by.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: put everything into y
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  Vec3 deg = glm::degrees(Vec3{x, y, z});
  for (int i = 0; i < 3; ++i) {
    if (deg[i] < 0) deg[i] += 360.0f;
    // Tested second, as a tiny negative angle plus 360 can round to 360 itself.
    if (deg[i] >= 360.0f) deg[i] -= 360.0f;
  }
  return deg;
}

Quat angleAxis(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat lookRotation(Vec3 forward, Vec3 up) {
  if (glm::dot(forward, forward) < 1e-12f) return Quat{1, 0, 0, 0};
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // `up` lies along f, so another axis stands in: kForward when f is nearly vertical, else kUp.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
  const Vec3 a = glm::normalize(from), b = glm::normalize(to);
  const float d = glm::dot(a, b);
  if (d < -0.999999f) {  // opposite: half a turn about any perpendicular axis
    Vec3 axis = glm::cross(kRight, a);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(kUp, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const Vec3 c = glm::cross(a, b);
  // For a right angle this is 1 and a unit c, normalised to a half-angle of 45 degrees.
  return glm::normalize(Quat{1 + d, c.x, c.y, c.z});
}

}  // namespace tf
