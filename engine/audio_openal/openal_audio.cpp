/*
 * Plays the sources' requests on a set of OpenAL voices that all feed one reverb slot. A request
 * finds a voice, start() gives it the clip's buffer and an owner, and present() moves it, sets its
 * gain and frees it once it has ended. A clip's buffer is made at its first use and kept until
 * shutDown(). Voices point at their sources, so release() must come before a source goes away.
 * Requests and present() make the context current before touching OpenAL.
 */
#include "engine/audio_openal/openal_audio.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

namespace tf {

namespace {

constexpr float kDryRoomLevel = -10000;  // mB: the reverb is off

// z is negated for voices and listener alike; flipping only one of them would misplace every sound
// front to back.
void setPosition(ALuint source, Vec3 world) { alSource3f(source, AL_POSITION, world.x, world.y, -world.z); }

Vec3 positionOf(const AudioSource& source) { return source.object().transform().position(); }

}  // namespace

float reverbGain(float roomLevel) {
  if (roomLevel <= kDryRoomLevel) return 0;
  // Millibels to linear gain: -2000 mB gives 10^-1 = 0.1. Levels above 0 are held at 1.
  return std::min(1.0f, std::pow(10.0f, roomLevel / 2000.0f));
}

// Takes over the device: shutDown() closes it, even when construction fails.
OpenAlAudio::OpenAlAudio(ALCdevice* device, const ALCint* contextAttributes, Log& log) : device_(device), log_(log) {
  try {
    if (!alcIsExtensionPresent(device_, "ALC_EXT_EFX")) throw std::runtime_error("OpenAL offers no EFX effects");
    context_ = alcCreateContext(device_, contextAttributes);
    if (!context_) throw std::runtime_error("OpenAL could not make a context on the device");
    makeCurrent();
    // Clears any earlier error, so that the check below speaks only for the effect type.
    alGetError();

    alGenEffects(1, &effect_);
    alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    gainParameter_ = AL_EAXREVERB_GAIN;
    // A device may lack the EAX reverb; the standard one then takes its place, with a gain
    // parameter of its own. Reading the error also clears it for the final check.
    if (alGetError() != AL_NO_ERROR) {
      alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
      gainParameter_ = AL_REVERB_GAIN;
    }
    alGenAuxiliaryEffectSlots(1, &slot_);
    setRoomLevel(kDryRoomLevel);

    for (Voice& voice : voices_) {
      alGenSources(1, &voice.source);
      alSource3i(voice.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot_), 0, AL_FILTER_NULL);
      alSourcef(voice.source, AL_REFERENCE_DISTANCE, kFullVolumeWithin);
    }
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("OpenAL could not make the reverb and the voices");
    buffers_.reserve(64);
  } catch (...) {
    // A constructor that throws gets no destructor call, so whatever was made so far is released
    // here.
    shutDown();
    throw;
  }
}

OpenAlAudio::~OpenAlAudio() { shutDown(); }

// Voices go first, since OpenAL refuses to delete a buffer or slot that a source still uses. The
// context goes before its device, and the handles are nulled so that a second call does nothing.
void OpenAlAudio::shutDown() {
  if (context_) {
    makeCurrent();
    for (Voice& voice : voices_)
      if (voice.source) alDeleteSources(1, &voice.source);
    if (slot_) alDeleteAuxiliaryEffectSlots(1, &slot_);
    if (effect_) alDeleteEffects(1, &effect_);
    for (ClipBuffer& b : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    context_ = nullptr;
  }
  if (device_) alcCloseDevice(device_);
  device_ = nullptr;
}

void OpenAlAudio::makeCurrent() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

// ---- Requests ----

void OpenAlAudio::playOneShot(const AudioSource& source, const AudioClip& clip, float volume) {
  makeCurrent();
  if (Voice* voice = takeVoice()) start(*voice, source, clip, false, volume, false);
}

void OpenAlAudio::play(const AudioSource& source) {
  const AudioClip* clip = source.clip.get();
  if (!clip) return;
  makeCurrent();
  // Reusing the voice that already plays the own clip restarts it instead of layering a second
  // copy.
  Voice* voice = ownVoice(source);
  if (!voice) voice = takeVoice();
  if (voice) start(*voice, source, *clip, source.loop, source.volume, true);
  resumeHeld(source);  // play lifts a pause: the one-shots that waited sound now
}

void OpenAlAudio::stop(const AudioSource& source) {
  makeCurrent();
  for (Voice& voice : voices_)
    if (voice.owner == &source) giveBack(voice);
}

void OpenAlAudio::pause(const AudioSource& source) {
  makeCurrent();
  for (Voice& voice : voices_) {
    if (voice.owner != &source || voice.held) continue;
    alSourcePause(voice.source);
    voice.held = true;
  }
}

void OpenAlAudio::unpause(const AudioSource& source) {
  makeCurrent();
  resumeHeld(source);
}

void OpenAlAudio::release(const AudioSource& source) { stop(source); }

void OpenAlAudio::present(const AudioListener& listener, const std::vector<AudioSource*>&) {
  makeCurrent();
  alDeferUpdatesSOFT();  // the frame's changes reach the mixer together
  const Vec3 at = listener.rotation * kForward;
  const Vec3 up = listener.rotation * kUp;
  const ALfloat orientation[6] = {at.x, at.y, -at.z, up.x, up.y, -up.z};
  alListener3f(AL_POSITION, listener.position.x, listener.position.y, -listener.position.z);
  alListenerfv(AL_ORIENTATION, orientation);
  setRoomLevel(listener.reverbRoomLevel);
  alListenerf(AL_GAIN, kMixLevel * std::clamp(volumes_.master, 0.0f, 1.0f));

  for (Voice& voice : voices_) {
    if (!voice.owner) continue;
    if (finished(voice)) {
      giveBack(voice);
      continue;
    }
    setPosition(voice.source, positionOf(*voice.owner));
    // An own clip follows its source's volume while it sounds; a one-shot keeps the volume it was
    // requested with.
    if (voice.ownClip) voice.gain = voice.owner->volume;
    applyGain(voice);
  }
  alProcessUpdatesSOFT();
}

int OpenAlAudio::voicesInUse() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.owner; }));
}

// ---- Voices ----

// A free voice, else one whose sound has ended, else the oldest one-shot. None when every voice
// plays an own clip.
OpenAlAudio::Voice* OpenAlAudio::takeVoice() {
  for (Voice& voice : voices_)
    if (!voice.owner) return &voice;
  Voice* oldest = nullptr;
  for (Voice& voice : voices_) {
    // A sound can end between two present() calls, so its voice may still have an owner here.
    if (finished(voice)) return &voice;
    if (!voice.ownClip && (!oldest || voice.order < oldest->order)) oldest = &voice;
  }
  // This voice is still in use, and start() cuts it off. On null the callers drop the new sound.
  return oldest;
}

OpenAlAudio::Voice* OpenAlAudio::ownVoice(const AudioSource& source) {
  for (Voice& voice : voices_)
    if (voice.owner == &source && voice.ownClip) return &voice;
  return nullptr;
}

void OpenAlAudio::start(Voice& voice, const AudioSource& owner, const AudioClip& clip, bool loop, float gain,
                        bool ownClip) {
  alSourceRewind(voice.source);  // stops whatever it played; a rewound voice waits to be played
  // OpenAL does not let the buffer change while a source plays or is paused, hence the rewind
  // first. Only a looping own clip gets the stereo buffer, which OpenAL plays without placing it
  // in space.
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(bufferFor(clip, ownClip && loop)));
  alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  voice.gain = gain;
  voice.ownClip = ownClip;
  voice.music = ownClip && loop;
  applyGain(voice);
  setPosition(voice.source, positionOf(owner));
  voice.owner = &owner;
  voice.order = ++started_;
  // A one-shot requested during a pause is loaded but not started; resumeHeld() plays it later.
  voice.held = owner.isPaused();
  if (!voice.held) alSourcePlay(voice.source);
}

void OpenAlAudio::applyGain(const Voice& voice) const {
  const float scale = voice.music ? volumes_.music : volumes_.effects;
  // OpenAL rejects negative gains, hence the floor. A voice at 0.5 with effects at 0.6 comes out
  // at 0.3; the master volume is applied on the listener instead.
  alSourcef(voice.source, AL_GAIN, std::max(0.0f, voice.gain) * std::clamp(scale, 0.0f, 1.0f));
}

void OpenAlAudio::resumeHeld(const AudioSource& source) {
  for (Voice& voice : voices_) {
    if (voice.owner != &source || !voice.held) continue;
    // AL_INITIAL below is a voice loaded during the pause and not yet played.
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    voice.held = false;
    // A voice that ended just as it was paused stays ended rather than starting over.
    if (state == AL_PAUSED || state == AL_INITIAL)
      alSourcePlay(voice.source);
    else
      giveBack(voice);
  }
}

void OpenAlAudio::giveBack(Voice& voice) {
  alSourceStop(voice.source);
  // A null owner is what marks the voice as free; the other fields are overwritten by the next
  // start().
  voice.owner = nullptr;
  voice.held = false;
}

bool OpenAlAudio::finished(const Voice& voice) const {
  // A held voice counts as unfinished, so it is not given back before its source resumes or stops.
  if (!voice.owner || voice.held) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

// ---- Clips and reverb ----

ALuint OpenAlAudio::bufferFor(const AudioClip& clip, bool stereo) {
  // One clip can have two buffers, mono and stereo, when it is used both ways.
  for (const ClipBuffer& b : buffers_)
    if (b.clip == &clip && b.stereo == stereo) return b.buffer;

  const size_t channels = static_cast<size_t>(std::max(1, clip.channels));
  const std::vector<float>& decoded = clip.decodedSamples();
  if (!clip.decodeFault.empty()) log_.error("sound: " + clip.decodeFault + "; the clip plays as silence");
  // Whole frames only: 7 floats in two channels make 3 frames. A clip that failed to decode has
  // none and gets an empty buffer.
  const size_t frames = decoded.size() / channels;
  const size_t outChannels = stereo ? 2 : 1;
  std::vector<float> samples(frames * outChannels);
  for (size_t f = 0; f < frames; ++f) {
    const float* in = &decoded[f * channels];
    if (!stereo) {  // placed sounds are mono: the channels mixed down
      // The mean keeps the mix within the range of its channels: 0.5 and 0.1 become 0.3.
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += in[c];
      samples[f] = sum / static_cast<float>(channels);
    } else {  // a mono clip on both sides, else its first two channels
      samples[2 * f] = in[0];
      samples[2 * f + 1] = in[channels > 1 ? 1 : 0];
    }
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(float)), std::max(1, clip.sampleRate));
  buffers_.push_back({&clip, stereo, buffer});
  return buffer;
}

void OpenAlAudio::setRoomLevel(float roomLevel) {
  // present() calls this every frame, so an unchanged level must cost nothing.
  if (roomLevel == roomLevel_) return;
  roomLevel_ = roomLevel;
  alEffectf(effect_, gainParameter_, reverbGain(roomLevel));
  alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));  // the slot takes a copy
}

}  // namespace tf
