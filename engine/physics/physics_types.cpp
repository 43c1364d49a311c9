#include "engine/physics/physics_types.h"

#include "engine/core/type_registry.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace tf {

void registerPhysicsTypes() {
  registry()
      .type<Collider>("Collider")
      .field("shape", &Collider::shape)
      .field("center", &Collider::center)
      .field("size", &Collider::size)
      .field("radius", &Collider::radius)
      .field("height", &Collider::height)
      .field("points", &Collider::points)
      .field("isTrigger", &Collider::isTrigger);
  registry()
      .type<Body>("Body")
      .field("velocity", &Body::velocity)
      .field("useGravity", &Body::useGravity)
      .field("drag", &Body::drag)
      .field("isKinematic", &Body::isKinematic);
}

}  // namespace tf
