#include "engine/ui/place_in_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

void PlaceInView::onEnabled() {
  const GameObject* eye = world().mainCamera();
  if (!eye) return;  // nobody to face: where the scene put it
  const Vec3 ahead = eye->transform().forward();
  const float yaw = std::atan2(ahead.x, ahead.z);
  const float steepest = glm::radians(kSteepest);
  const float pitch = std::clamp(std::asin(std::clamp(ahead.y, -1.0f, 1.0f)), -steepest, steepest);
  const Vec3 toward{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
  // The forward axis points away from the eye: the side a text is read from faces it.
  object().transform().setPositionAndRotation(eye->transform().position() + toward * distance, lookRotation(toward));
}

void describePlaceInView(Registry& types) { types.type<PlaceInView>("PlaceInView").TF_FIELD(distance); }

}  // namespace tf
