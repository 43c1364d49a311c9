/*
 * Describes EnableHook to the registry, with its actions as a field.
 */
#include "engine/data/enable_hook.h"

#include "engine/core/type_registry.h"

namespace tf {

void describeEnableHook(Registry& types) { types.type<EnableHook>("EnableHook").TF_FIELD(actions); }

}  // namespace tf
