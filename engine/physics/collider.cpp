/*
 * Registers a collider with the world's PhysicsWorld when it is enabled and takes it out when it
 * is disabled or destroyed, with physics_ telling whether there is a registration to end.
 */
#include "engine/physics/collider.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace tf {

Collider::~Collider() {
  if (physics_) physics_->remove(*this, false);  // its object is going: nothing to relink
}

void Collider::prepare() {
  // A world without physics gets through here and fails only once the collider is enabled.
  if (PhysicsWorld* physics = world().system<PhysicsWorld>()) physics->reserve(*this);
}

void Collider::onEnabled() {
  PhysicsWorld* physics = world().system<PhysicsWorld>();
  if (!physics) throw SceneError("the world has no PhysicsWorld");
  physics->add(*this);
}

void Collider::onDisabled() {
  if (physics_) physics_->remove(*this);
}

void describeCollider(Registry& types) {
  types.type<Collider>("Collider")
      .TF_FIELD(shape)
      .TF_FIELD(center)
      .TF_FIELD(size)
      .TF_FIELD(radius)
      .TF_FIELD(height)
      .TF_FIELD(points)
      .TF_FIELD(isTrigger);
}

}  // namespace tf
