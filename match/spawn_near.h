#pragma once
// How the match places a creature: a clone of `source` at the player's world position plus
// `offset` (world axes), with the template's own rotation, then made a child of the player with
// that world pose kept, so that it moves with the player from then on.
#include "engine/core/math.h"
#include "engine/core/object_desc.h"

namespace tf {

class GameObject;

GameObject& spawnNear(GameObject& player, const Template& source, Vec3 offset);

}  // namespace tf
