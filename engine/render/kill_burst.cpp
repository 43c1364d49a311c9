#include "engine/render/kill_burst.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace tf {

void KillBurst::afterEveryFrame() {
  const bool shown = object().require<Renderer>().enabled();
  if (wasShown_ && !shown) world().clone(*burst, object().transform().position());
  wasShown_ = shown;
}

}  // namespace tf
