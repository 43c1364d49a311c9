#include "scenery/scenery_types.h"

#include "engine/core/type_registry.h"
#include "scenery/animation_speed.h"
#include "scenery/color_pulsing.h"
#include "scenery/scenery_motion.h"

namespace tf {

void registerSceneryTypes() {
  // Once per process: loaded scene data points at the registered fields.
  static bool registered = false;
  if (registered) return;
  registered = true;

  describeSceneryMotion(registry());
  describeColorPulsing(registry());
  describeAnimationSpeed(registry());
}

}  // namespace tf
