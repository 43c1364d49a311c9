#include "engine/core/core_types.h"

#include "engine/core/camera.h"
#include "engine/core/type_registry.h"

namespace tf {

void registerCoreTypes() {
  registry()
      .type<Camera>("Camera")
      .field("mainCamera", &Camera::mainCamera)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip);
}

}  // namespace tf
