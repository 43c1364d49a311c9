#include "match/timed_removal.h"

#include "engine/core/world.h"

namespace tf {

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
  if (Time_to_destroy >= Seconds) world().removeNow(object());
}

void Setdis::everyFrame() {
  Time_to_destroy += world().time().delta;
  if (Time_to_destroy >= Seconds) object().setActive(false);
}

}  // namespace tf
