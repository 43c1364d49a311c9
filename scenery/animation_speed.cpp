/*
 * Runs a speed burst as a small state machine in `everyFrame`: `Action` starts it, `Move` marks
 * the decay, and with neither set the frame ends early. The speed is kept in `Speed` and copied to
 * the animation state as it falls.
 */
#include "scenery/animation_speed.h"

#include "engine/anim/animation.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

namespace {
const std::string kActionClip = "Action";
}

void AnimationSpeed::beforeFirstFrame() { object().require<Animation>().state(AnimString).speed = kRestingSpeed; }

void AnimationSpeed::everyFrame() {
  Animation& player = object().require<Animation>();
  if (Action) {
    Speed = kBurstSpeed;
    player.state(AnimString).speed = kBurstSpeed;
    player.crossFade(kActionClip, kCrossFade);
    Action = false;
    Move = true;
  } else if (!Move) {
    return;
  }

  // The frame that starts a burst decays too: with a delta of 0.02 s it ends at 5 - 2 * 0.02 =
  // 4.96.
  Speed -= kDecay * world().time().delta;
  player.state(AnimString).speed = Speed;
  if (Speed <= kRestingSpeed) {
    // The state keeps the speed just applied (at most resting) until the next burst.
    player.crossFade(kActionClip, kCrossFade);
    Move = false;
    Speed = kRestingSpeed;
  }
}

void describeAnimationSpeed(Registry& types) {
  types.type<AnimationSpeed>("AnimationSpeed").TF_FIELD(AnimString).TF_FIELD(Action).TF_FIELD(Move).TF_FIELD(Speed);
}

}  // namespace tf
