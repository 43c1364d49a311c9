/*
 * Keeps the world's list of live cameras in step with each camera's enabling and disabling, and
 * declares its configurable fields.
 */
#include "engine/core/camera.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

void describeCamera(Registry& types) {
  types.type<Camera>("Camera").TF_FIELD(mainCamera).TF_FIELD(fieldOfView).TF_FIELD(nearClip).TF_FIELD(farClip);
}

void Camera::onEnabled() { world().cameraLive(*this, true); }
void Camera::onDisabled() { world().cameraLive(*this, false); }

}  // namespace tf
