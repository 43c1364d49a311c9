/*
 * Makes the image's type and fill amount settable from scene data.
 */
#include "engine/ui/image.h"

#include "engine/core/type_registry.h"

namespace tf {

void describeImage(Registry& types) { types.type<Image>("Image").TF_FIELD(type).TF_FIELD(fillAmount); }

}  // namespace tf
