#pragma once
// A physics body: the physics moves its object by its velocity at every step, with the collider
// on its own object swept along the path (see PhysicsWorld). A body without a collider moves and
// touches nothing. A kinematic body is moved by code alone; the path it takes between two steps
// still counts for trigger volumes, but solids do not stop it. Needs the world's PhysicsWorld.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

class PhysicsWorld;
class Registry;

class Body final : public Component {
 public:
  Vec3 velocity{0, 0, 0};  // units/s, world space; set by code, changed by gravity, drag and strikes
  bool useGravity = true;
  float drag = 0;  // 1/s: each step scales the velocity by 1 / (1 + drag · step time)
  bool isKinematic = false;

  ~Body() override;
  void prepare() override;
  void onEnabled() override;
  void onDisabled() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;  // set while registered
  int slot_ = -1;
};

// Registers Body for scene data: names, configured fields, operations.
void describeBody(Registry& types);

}  // namespace tf
