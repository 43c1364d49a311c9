/*
 * Clones a template in the player's own world, at the sum of player position and unrotated offset.
 */
#include "match/spawn_near.h"

#include "engine/core/world.h"

namespace tf {

GameObject& spawnNear(GameObject& player, const Template& source, Vec3 offset) {
  Transform& parent = player.transform();
  return player.world().clone(source, parent.position() + offset, source.root.rotation, parent);
}

}  // namespace tf
