#pragma once
// Where sound leaves the engine: a sound card (OpenAL Soft) or the headless recorder. The audio
// system passes on each request of each source in the order the game makes it, and once per frame
// (step 9) the listener and the sources, so that a real backend can place its voices.
#include <vector>

#include "engine/core/math.h"

namespace tf {

class AudioSource;
struct AudioClip;

struct AudioListener {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float reverbRoomLevel = -10000;  // mB, from an enabled AudioReverbFilter on the listener's object
};

// The player's volumes, 0..1 each: everything, and what each kind of sound is scaled by. Music
// is a source's own clip that loops (the music, the ambience beds); effects are the rest.
struct SoundVolumes {
  float master = 1;
  float effects = 1;
  float music = 1;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
  virtual void play(const AudioSource& source) = 0;  // its own clip from the start, unpaused
  virtual void stop(const AudioSource& source) = 0;  // every voice of the source
  virtual void pause(const AudioSource& source) = 0;
  virtual void unpause(const AudioSource& source) = 0;
  virtual void release(const AudioSource& source) = 0;  // the source went away: silence and forget it
  virtual void present(const AudioListener& listener, const std::vector<AudioSource*>& sources) = 0;
  // From the next present() on; a backend that makes no sound ignores them.
  virtual void setVolumes(const SoundVolumes&) {}
};

}  // namespace tf
