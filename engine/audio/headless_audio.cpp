/*
 * Turns each request into one record through keep(), in the order the calls come. No voices or
 * clip times are tracked here, and the records pile up until they are cleared.
 */
#include "engine/audio/headless_audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace tf {

const char* soundOpName(SoundOp op) {
  switch (op) {
    case SoundOp::PlayOnce: return "play once";
    case SoundOp::Play: return "play";
    case SoundOp::Stop: return "stop";
    case SoundOp::Pause: return "pause";
    case SoundOp::Unpause: return "unpause";
  }
  // Reached only by a value outside the enum.
  return "?";
}

void HeadlessAudio::keep(const AudioSource& source, SoundOp op, const AudioClip* clip, float volume) {
  if (!keep_) return;
  // A null clip stands for the source's own, whose name is read without needing a clip. Path and
  // name are stored as text, so a record stays readable after its source is gone.
  records_.push_back(
      {source.world().time().frame, op, source.object().path(), clip ? clip->name : source.clip.name, volume});
}

void HeadlessAudio::playOneShot(const AudioSource& source, const AudioClip& clip, float volume) {
  keep(source, SoundOp::PlayOnce, &clip, volume);
}
void HeadlessAudio::play(const AudioSource& source) { keep(source, SoundOp::Play, nullptr, source.volume); }
void HeadlessAudio::stop(const AudioSource& source) { keep(source, SoundOp::Stop, nullptr, source.volume); }
void HeadlessAudio::pause(const AudioSource& source) { keep(source, SoundOp::Pause, nullptr, source.volume); }
void HeadlessAudio::unpause(const AudioSource& source) { keep(source, SoundOp::Unpause, nullptr, source.volume); }

}  // namespace tf
