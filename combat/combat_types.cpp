/*
 * Passes registry() to each combat component's describe function, which makes those types and
 * their configured fields available to scene data.
 */
#include "combat/combat_types.h"

#include "combat/animation_flower.h"
#include "combat/blaster.h"
#include "combat/explosions.h"
#include "combat/sphere_logic.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text3d.h"

namespace tf {

void registerCombatTypes() {
  describeBlaster(registry());
  describeExplosions(registry());
  describeAnimationFlower(registry());
  describeSphereLogic(registry());
}

}  // namespace tf
