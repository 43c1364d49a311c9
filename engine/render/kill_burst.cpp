#include "engine/render/kill_burst.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace tf {

void KillBurst::afterEveryFrame() {
  const bool shown = object().require<Renderer>().enabled();
  if (wasShown_ && !shown) world().clone(*burst, object().transform().position());
  wasShown_ = shown;
}

void describeKillBurst(Registry& types) { types.type<KillBurst>("KillBurst").TF_FIELD(burst); }

}  // namespace tf
