/*
 * Offers scene data one configurable field, the room level, and no operations.
 */
#include "engine/audio/audio_reverb_filter.h"

#include "engine/core/type_registry.h"

namespace tf {

void describeAudioReverbFilter(Registry& types) {
  types.type<AudioReverbFilter>("AudioReverbFilter").TF_FIELD(roomLevel);
}

}  // namespace tf
