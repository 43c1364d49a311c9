/*
 * Exposes the label's string as its one scene data field.
 */
#include "engine/ui/text.h"

#include "engine/core/type_registry.h"

namespace tf {

void describeText(Registry& types) { types.type<Text>("Text").TF_FIELD(text); }

}  // namespace tf
