#pragma once
// What a component is told when a body strikes a solid collider (Component::collisionContact).
#include <span>

#include "engine/core/math.h"

namespace tf {

class Collider;
class GameObject;

struct ContactPoint {
  Vec3 point;   // where the two touched, in world space
  Vec3 normal;  // unit surface normal of the other side at `point`, pointing towards this side
};

struct Collision {
  Collider* collider = nullptr;  // the other side's collider
  GameObject* object = nullptr;  // the other side's scene object
  // At least one point, the first where the two met. The points live until the handler returns.
  std::span<const ContactPoint> contacts;
};

}  // namespace tf
