/*
 * Passes the shared registry() to each component's own describe function, the source first.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"

namespace tf {

void registerAudioTypes() {
  describeAudioSource(registry());
  describeAudioReverbFilter(registry());
}

}  // namespace tf
