/*
 * Counts frame time in a field of each component and, once its limit is met, removes or hides the
 * object that carries it. The frame's own time is counted before the test.
 */
#include "match/timed_removal.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

// Overwrites a killTimer set in scene data, so killDelay alone decides the life.
void KillTimer::beforeFirstFrame() { killTimer = killDelay; }

void KillTimer::everyFrame() {
  killTimer -= world().time().delta;
  if (killTimer <= 0) world().removeAtEndOfFrame(object());
}

void Destroying::everyFrame() {
  TimeDestroy += world().time().delta;
  if (TimeDestroy >= kLife) world().removeAtEndOfFrame(object());
}

void DestroyingTimer::everyFrame() {
  Time_to_destroy += world().time().delta;
  // With Seconds left at 0, the first frame already meets the limit.
  if (Time_to_destroy >= Seconds) world().removeNow(object());
}

void Setdis::everyFrame() {
  Time_to_destroy += world().time().delta;
  if (Time_to_destroy >= Seconds) object().setActive(false);
}

void describeTimedRemoval(Registry& types) {
  types.type<KillTimer>("KillTimer").TF_FIELD(killDelay).TF_FIELD(killTimer);
  types.type<Destroying>("Destroying").TF_FIELD(TimeDestroy);
  types.type<DestroyingTimer>("DestroyingTimer").TF_FIELD(Time_to_destroy).TF_FIELD(Seconds);
  types.type<Setdis>("Setdis").TF_FIELD(Time_to_destroy).TF_FIELD(Seconds);
}

}  // namespace tf
