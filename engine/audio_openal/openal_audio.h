#pragma once
// Sound through OpenAL Soft. Every sound a source makes plays on a voice (an OpenAL source) from a
// pool made once with the backend: a source's one-shots overlap one another and its own clip, and
// when every voice is busy the oldest one-shot gives way to the new sound. play, stop, pause and
// unpause act on all the voices of a source.
//
// In each present() the listener takes the main camera's place and facing, every voice its
// source's place, and the one reverb that all voices feed takes the room level of the camera's
// AudioReverbFilter. The mix plays at kMixLevel, below full scale, and placed sounds fade only
// beyond kFullVolumeWithin: measured on the loopback mix, a match peaks near -3 dBFS and a
// target hit 15 units away sounds about as loud as a blaster's shot in the hand.
//
// Clips become OpenAL buffers on first use and stay until the backend goes: mono for the placed
// sounds, stereo for a looping own clip (the ambient bed, heard evenly on both ears).
//
// OpenAL is right-handed with -Z forward; the world's +Z forward is OpenAL's -Z.
#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

namespace tf {

// The reverb's gain for a room level in mB: 10^(level / 2000), so -1000 is about 0.32 and 0 is
// full. -10000, the bottom of the range, and anything below it is off.
float reverbGain(float roomLevel);

class OpenAlAudio : public AudioBackend {
 public:
  static constexpr int kVoices = 64;
  // The whole mix's level before the player's master volume: headroom, so that the loudest
  // moment of a match (both blasters, hits, kills and a streak at once) stays under full scale.
  static constexpr float kMixLevel = 0.6f;
  // Scene units: a placed sound is at full volume this near and fades with distance beyond
  // (inverse distance), so a target hit across the arena is still heard over the blasters.
  static constexpr float kFullVolumeWithin = 6;

  // Makes a context on `device` with the voices and the reverb. The backend owns the device from
  // here on, even when this throws (std::runtime_error: OpenAL could not give what it needs).
  // Clips that do not decode when first played are told to `log`.
  OpenAlAudio(ALCdevice* device, const ALCint* contextAttributes, Log& log);
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void play(const AudioSource& source) override;
  void stop(const AudioSource& source) override;
  void pause(const AudioSource& source) override;
  void unpause(const AudioSource& source) override;
  void release(const AudioSource& source) override;
  void present(const AudioListener& listener, const std::vector<AudioSource*>& sources) override;
  void setVolumes(const SoundVolumes& volumes) override { volumes_ = volumes; }

  // Voices that belong to a source: sounding, paused or waiting for an unpause. A voice whose
  // sound has ended goes back to the pool at the next present().
  int voicesInUse() const;

 protected:
  ALCdevice* device() const { return device_; }
  void makeCurrent() const;  // several backends may live in one process (tests do)

 private:
  struct Voice {
    ALuint source = 0;
    const AudioSource* owner = nullptr;  // none: free
    bool ownClip = false;                // the owner's own clip, else a one-shot
    bool music = false;                  // an own clip that loops: the music volume scales it
    float gain = 1;                      // the sound's own, before the player's volumes
    bool held = false;                   // paused, or started while its owner was paused
    uint64_t order = 0;                  // when it started: the oldest one-shot gives way
  };
  struct ClipBuffer {
    const AudioClip* clip;
    bool stereo;
    ALuint buffer;
  };

  Voice* takeVoice();
  Voice* ownVoice(const AudioSource& source);
  void start(Voice& voice, const AudioSource& owner, const AudioClip& clip, bool loop, float gain, bool ownClip);
  void resumeHeld(const AudioSource& source);
  void giveBack(Voice& voice);
  bool finished(const Voice& voice) const;
  ALuint bufferFor(const AudioClip& clip, bool stereo);
  void setRoomLevel(float roomLevel);
  void applyGain(const Voice& voice) const;
  void shutDown();

  ALCdevice* device_ = nullptr;
  Log& log_;
  ALCcontext* context_ = nullptr;
  ALuint effect_ = 0;
  ALuint slot_ = 0;
  ALenum gainParameter_ = 0;  // the reverb gain of the kind of reverb the effect is
  float roomLevel_ = 1;       // mB as last given to the reverb; above the range: not yet given
  std::array<Voice, kVoices> voices_{};
  SoundVolumes volumes_;
  uint64_t started_ = 0;
  std::vector<ClipBuffer> buffers_;
};

}  // namespace tf
