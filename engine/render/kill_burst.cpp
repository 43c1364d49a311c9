/*
 * Compares each frame's live state with the last one's and clones the burst template at the
 * object's position when live turns to not live.
 */
#include "engine/render/kill_burst.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"

namespace tf {

void KillBurst::afterEveryFrame() {
  const Collider* body = object().get<Collider>();
  const bool live = object().require<Renderer>().enabled() && (!body || body->enabled());
  // If the renderer goes first and the collider some frames later, the second change finds
  // wasLive_ already false and adds no burst.
  if (wasLive_ && !live) world().clone(*burst, object().transform().position());
  wasLive_ = live;
}

void describeKillBurst(Registry& types) { types.type<KillBurst>("KillBurst").TF_FIELD(burst); }

}  // namespace tf
