/*
 * Keeps the play state of a source's own clip and passes requests on. A request is checked against
 * the source being active, then changes the state, then goes to the backend and last to the
 * events, so a backend that asks isPaused() sees the new answer. The audio system moves the clip's
 * time on through advance(). One-shots leave this state alone.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

// Null in a world without an AudioSystem; callers then skip the sound but still change state and
// tell the event.
AudioBackend* AudioSource::backend() const {
  AudioSystem* system = world().system<AudioSystem>();
  return system ? &system->backend() : nullptr;
}

void AudioSource::tell(const char* event, const std::string& clipName, float soundVolume) const {
  const Events& events = world().events();
  if (events.on())
    events.emit(world().time().frame, event,
                {{"object", object().path()}, {"clip", clipName}, {"volume", FieldCodec<float>::write(soundVolume)}});
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!isActiveAndEnabled()) return;
  if (!oneShot) throw SceneError("the clip to play once on the AudioSource of " + object().path() + " is none");
  const float voiceVolume = volume * volumeScale;
  if (AudioBackend* b = backend()) b->playOneShot(*this, *oneShot, voiceVolume);
  tell("sound-play-once", oneShot->name, voiceVolume);
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  if (!clip) throw SceneError("the AudioSource of " + object().path() + " has no clip to play");
  playing_ = true;
  paused_ = false;
  time_ = 0;
  if (AudioSystem* system = world().system<AudioSystem>()) system->wake(*this);
  if (AudioBackend* b = backend()) b->play(*this);
  tell("sound-play", clip->name, volume);
}

void AudioSource::stop() {
  if (!isActiveAndEnabled()) return;
  playing_ = false;
  paused_ = false;
  time_ = 0;
  if (AudioBackend* b = backend()) b->stop(*this);
  // The name is read from the reference, not through the clip, because stopping is allowed with no
  // clip set.
  tell("sound-stop", clip.name, volume);
}

void AudioSource::pause() {
  if (!isActiveAndEnabled()) return;
  paused_ = true;
  if (AudioBackend* b = backend()) b->pause(*this);
  tell("sound-pause", clip.name, volume);
}

void AudioSource::unpause() {
  if (!isActiveAndEnabled()) return;
  paused_ = false;
  if (AudioBackend* b = backend()) b->unpause(*this);
  tell("sound-unpause", clip.name, volume);
}

void AudioSource::advance(float realSeconds) {
  if (!playing_ || paused_) return;
  // A missing or zero-length clip ends at the first step even when looping, which also keeps fmod
  // from dividing by zero.
  const float length = clip ? clip->length : 0;
  time_ += realSeconds;
  if (time_ < length) return;
  if (loop && length > 0) {
    // Keeps the overshoot: in a 2 s clip, 1.9 s plus a 0.3 s step lands at 0.2 s.
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

void AudioSource::onEnabled() {
  // Attached before play(), which puts the source on the system's second list.
  if (AudioSystem* system = world().system<AudioSystem>()) system->attach(*this);
  if (playOnAwake && clip) play();
}

void AudioSource::onDisabled() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  if (AudioSystem* system = world().system<AudioSystem>()) {
    // A backend may hold the source's address, so it has to let go here, as the system does next.
    system->backend().release(*this);
    system->detach(*this);
  }
}

void describeAudioSource(Registry& types) {
  types.type<AudioSource>("AudioSource")
      .TF_FIELD(clip)
      .TF_FIELD(volume)
      .TF_FIELD(loop)
      .TF_FIELD(playOnAwake)
      .TF_OP(play)
      .TF_OP(stop)
      .TF_OP(pause)
      .TF_OP(unpause)
      .watch("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
      .watch("isPaused", [](const AudioSource& s) { return s.isPaused(); });
}

}  // namespace tf
