/*
 * Exposes the string and colour of in-scene text to scene data.
 */
#include "engine/ui/text3d.h"

#include "engine/core/type_registry.h"

namespace tf {

void describeText3D(Registry& types) { types.type<Text3D>("Text3D").TF_FIELD(text).TF_FIELD(color); }

}  // namespace tf
