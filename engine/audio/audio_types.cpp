#include "engine/audio/audio_types.h"

#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"

namespace tf {

void registerAudioTypes() {
  registry()
      .type<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("play", &AudioSource::play)
      .op("stop", &AudioSource::stop)
      .op("pause", &AudioSource::pause)
      .op("unpause", &AudioSource::unpause)
      .watch("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
      .watch("isPaused", [](const AudioSource& s) { return s.isPaused(); });
  registry().type<AudioReverbFilter>("AudioReverbFilter").field("roomLevel", &AudioReverbFilter::roomLevel);
}

}  // namespace tf
