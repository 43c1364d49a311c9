/*
 * Starts a delayed routine before the first frame; the headset is looked up when the wait is over,
 * not when the routine starts.
 */
#include "menus/foveation.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/xr/headset.h"

namespace tf {

void FFR::beforeFirstFrame() {
  startRoutine("SetFoveation", kWait, [this] {
    Headset& headset = Headset::of(world());
    headset.setFoveationLevel(FoveationLevel::High);
    headset.setDynamicFoveation(true);
  });
}

void describeFoveation(Registry& types) { types.type<FFR>("FFR"); }

}  // namespace tf
