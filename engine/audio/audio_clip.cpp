#include "engine/audio/audio_clip.h"

#include <sndfile.h>

namespace tf {

AudioClipLoad loadAudioClip(const std::string& path, std::string name) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {nullptr, std::string("not a readable WAV or OGG sound: ") + sf_strerror(nullptr)};
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(file);
    return {nullptr, "the sound has no channels or no sample rate"};
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = info.channels;
  clip->sampleRate = info.samplerate;
  clip->samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file, clip->samples.data(), info.frames);
  const int status = sf_error(file);
  const std::string reason = status ? sf_error_number(status) : "";
  sf_close(file);
  if (status || read != info.frames)
    return {nullptr, "the sound data is cut short or damaged" + (reason.empty() ? "" : ": " + reason)};
  clip->length = static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
  return {std::move(clip), {}};
}

}  // namespace tf
