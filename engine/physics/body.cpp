/*
 * Ties a body's place in the PhysicsWorld to its component's life: prepare reserves room, enabling
 * adds it, and disabling or destruction removes it if it is still registered.
 */
#include "engine/physics/body.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace tf {

Body::~Body() {
  if (physics_) physics_->remove(*this, false);  // its object is going: nothing to relink
}

void Body::prepare() {
  // A missing PhysicsWorld is passed over here; onEnabled throws for it.
  if (PhysicsWorld* physics = world().system<PhysicsWorld>()) physics->reserve(*this);
}

void Body::onEnabled() {
  PhysicsWorld* physics = world().system<PhysicsWorld>();
  if (!physics) throw SceneError("the world has no PhysicsWorld");
  physics->add(*this);
}

void Body::onDisabled() {
  if (physics_) physics_->remove(*this);
}

void describeBody(Registry& types) {
  types.type<Body>("Body").TF_FIELD(velocity).TF_FIELD(useGravity).TF_FIELD(drag).TF_FIELD(isKinematic);
}

}  // namespace tf
