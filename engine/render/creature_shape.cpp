#include "engine/render/creature_shape.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tf {

void CreatureShape::afterEveryFrame() {
  const float dt = world().time().delta;
  const Vec3 position = object().transform().position();
  const float speed = placed_ && dt > 0 ? glm::length(position - lastPosition_) / dt : 0;
  lastPosition_ = position;
  placed_ = true;
  constexpr float kTau = 6.28318531f;
  phase_ = std::fmod(phase_ + kTau * (beat + beatPerSpeed * speed) * dt, kTau * 64);
}

}  // namespace tf
