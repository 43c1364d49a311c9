/*
 * Corrects the world's target frame rate in place, through a reference: 0 and 90 become 60, while
 * 30 stays.
 */
#include "menus/frame_rate_limiter.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

void FrameRateLimiter::beforeFirstFrame() {
  int& rate = world().time().targetFrameRate;
  if (rate < 1 || rate > kCap) rate = kCap;
}

void describeFrameRateLimiter(Registry& types) { types.type<FrameRateLimiter>("FrameRateLimiter"); }

}  // namespace tf
