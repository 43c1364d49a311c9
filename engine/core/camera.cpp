#include "engine/core/camera.h"

#include "engine/core/type_registry.h"

namespace tf {

void describeCamera(Registry& types) {
  types.type<Camera>("Camera").TF_FIELD(mainCamera).TF_FIELD(fieldOfView).TF_FIELD(nearClip).TF_FIELD(farClip);
}

}  // namespace tf
