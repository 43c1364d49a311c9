/*
 * Enters the core's component descriptions into the shared type registry.
 */
#include "engine/core/core_types.h"

#include "engine/core/camera.h"
#include "engine/core/type_registry.h"

namespace tf {

void registerCoreTypes() { describeCamera(registry()); }

}  // namespace tf
