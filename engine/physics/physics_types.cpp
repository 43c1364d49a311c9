/*
 * Hands the type registry to describeCollider, then describeBody, and keeps no state itself.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/type_registry.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace tf {

void registerPhysicsTypes() {
  describeCollider(registry());
  describeBody(registry());
}

}  // namespace tf
