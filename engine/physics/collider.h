#pragma once
// A collision volume on a scene object: solid, or a trigger that bodies pass through and that
// reports them. It follows its object's world position, rotation, scale and layer at every physics
// step and takes part only while it is enabled and its object active; disabling or removing it
// ends its contacts at once. Needs the world's PhysicsWorld.
//
// The shape fields are read when the collider is enabled: change them while it is disabled.
// `isTrigger` may change at any time.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_field.h"
#include "engine/core/math.h"

namespace tf {

class PhysicsWorld;
class Registry;

enum class ColliderShape { Sphere, Box, Capsule, ConvexHull };
template <>
struct EnumNames<ColliderShape> {
  static constexpr const char* names[] = {"sphere", "box", "capsule", "convexHull"};
};

class Collider final : public Component {
 public:
  ColliderShape shape = ColliderShape::Box;
  Vec3 center{0, 0, 0};      // offset of the shape from the object, in the object's own axes
  Vec3 size{1, 1, 1};        // box: edge lengths along the object's x, y, z
  float radius = 0.5f;       // sphere and capsule
  float height = 2;          // capsule: end to end along the object's y axis, caps included
  std::vector<Vec3> points;  // convex hull: its corners, in the object's own axes
  bool isTrigger = false;

  ~Collider() override;
  void prepare() override;
  void onEnabled() override;
  void onDisabled() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;  // set while registered
  int slot_ = -1;
};

// Registers Collider for scene data: names, configured fields, operations.
void describeCollider(Registry& types);

}  // namespace tf
