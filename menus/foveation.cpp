#include "menus/foveation.h"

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

}  // namespace tf
