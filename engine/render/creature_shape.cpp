/*
 * Turns the distance an object covers between frames into the phase of its swim stroke, kept as
 * running state that is not among the fields registered for scene data.
 */
#include "engine/render/creature_shape.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

void CreatureShape::afterEveryFrame() {
  const float dt = world().time().delta;
  const Vec3 position = object().transform().position();
  // The first frame has no earlier position to measure from, and a stopped clock gives dt 0; both
  // count as speed 0, which also avoids a division by zero.
  const float speed = placed_ && dt > 0 ? glm::length(position - lastPosition_) / dt : 0;
  lastPosition_ = position;
  placed_ = true;
  constexpr float kTau = 6.28318531f;
  // Wrapping at 64 whole turns keeps the float small, and so precise, without a jump in a sine of
  // the phase. With the default fields, speed 100 gives 1.2 + 0.01 × 100 = 2.2 strokes per second.
  phase_ = std::fmod(phase_ + kTau * (beat + beatPerSpeed * speed) * dt, kTau * 64);
}

void describeCreatureShape(Registry& types) {
  types.type<CreatureShape>("CreatureShape")
      .TF_FIELD(forward)
      .TF_FIELD(up)
      .TF_FIELD(profile)
      .TF_FIELD(width)
      .TF_FIELD(height)
      .TF_FIELD(tailFin)
      .TF_FIELD(flatTail)
      .TF_FIELD(dorsalFin)
      .TF_FIELD(sideFins)
      .TF_FIELD(eyes)
      .TF_FIELD(tentacles)
      .TF_FIELD(tentacleLength)
      .TF_FIELD(legs)
      .TF_FIELD(swim)
      .TF_FIELD(amplitude)
      .TF_FIELD(waves)
      .TF_FIELD(beat)
      .TF_FIELD(beatPerSpeed);
}

}  // namespace tf
