#include "match/spawn_near.h"

#include "engine/core/world.h"

namespace tf {

GameObject& spawnNear(GameObject& player, const Template& source, Vec3 offset) {
  Transform& parent = player.transform();
  GameObject& clone = player.world().clone(source, parent.position() + offset);
  clone.transform().setParent(&parent, /*keepWorldPose=*/true);
  return clone;
}

}  // namespace tf
