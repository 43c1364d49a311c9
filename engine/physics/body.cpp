#include "engine/physics/body.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace tf {

Body::~Body() {
  if (physics_) physics_->remove(*this);
}

void Body::onEnabled() {
  PhysicsWorld* physics = world().system<PhysicsWorld>();
  if (!physics) throw SceneError("the world has no PhysicsWorld");
  physics->add(*this);
}

void Body::onDisabled() {
  if (physics_) physics_->remove(*this);
}

}  // namespace tf
