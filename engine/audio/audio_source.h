#pragma once
// A sound emitter on a scene object. It has its own clip, which play() starts from the beginning
// and stop() ends, and it plays any number of one-shot clips over whatever it is playing.
//
// Sound runs in real time, as on a sound card: a time scale of 0 does not hold it, pause() does.
// pause() holds everything the source plays (one-shots started while paused wait too) until
// unpause(); stop() ends the own clip and the one-shots still sounding. Disabling the source, or
// removing or deactivating its object, silences it; it plays its clip again on becoming active
// when playOnAwake is set.
//
// A source that is not active and enabled ignores requests. Every other request is told to the
// world's AudioSystem (when it has one) and to the event listener: "sound-play-once",
// "sound-play", "sound-stop", "sound-pause", "sound-unpause", each with the object, the clip
// and the voice's volume.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace tf {

class AudioBackend;
class Registry;

class AudioSource final : public Component {
 public:
  AudioClipRef clip;        // its own clip
  float volume = 1;         // 0..1
  bool loop = false;        // the own clip starts over at its end
  bool playOnAwake = true;  // play the own clip whenever the source becomes active (if it has one)

  // Plays `oneShot` once over whatever is playing, at volume × volumeScale. None: a scene error.
  void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  void play();  // the own clip from its beginning; lifts a pause. No own clip: a scene error.
  void stop();
  void pause();
  void unpause();

  bool isPlaying() const { return playing_ && !paused_; }  // the own clip is sounding
  bool isPaused() const { return paused_; }
  float time() const { return time_; }  // s into the own clip

  // The audio system lets real time pass for the own clip.
  void advance(float realSeconds);

  void onEnabled() override;
  void onDisabled() override;

 private:
  AudioBackend* backend() const;
  void tell(const char* event, const std::string& clipName, float soundVolume) const;

  friend class AudioSystem;
  bool playing_ = false;
  bool paused_ = false;
  bool ticking_ = false;  // on the audio system's list of sources whose clip plays
  float time_ = 0;
};

// Registers AudioSource for scene data: names, configured fields, operations.
void describeAudioSource(Registry& types);

}  // namespace tf
