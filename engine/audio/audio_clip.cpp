#include "engine/audio/audio_clip.h"

#include <sndfile.h>

namespace tf {

namespace {

// A sound file open for reading, closed with it.
class SoundFile {
 public:
  explicit SoundFile(const std::string& path) : file_(sf_open(path.c_str(), SFM_READ, &info_)) {}
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  ~SoundFile() {
    if (file_) sf_close(file_);
  }

  // "" when the file is a sound with channels and a sample rate; else what it is instead.
  std::string refusal() const {
    if (!file_) return std::string("not a readable WAV or OGG sound: ") + sf_strerror(nullptr);
    if (info_.channels < 1 || info_.samplerate < 1) return "the sound has no channels or no sample rate";
    return {};
  }

  // The clip's layout and length, without its samples.
  std::shared_ptr<AudioClip> clip(std::string name) const {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = info_.channels;
    clip->sampleRate = info_.samplerate;
    clip->length = static_cast<float>(static_cast<double>(info_.frames) / info_.samplerate);
    return clip;
  }

  // Decodes every frame into `samples`; "" or what went wrong.
  std::string read(std::vector<float>& samples) {
    samples.resize(static_cast<size_t>(info_.frames) * static_cast<size_t>(info_.channels));
    const sf_count_t read = sf_readf_float(file_, samples.data(), info_.frames);
    const int status = sf_error(file_);
    if (!status && read == info_.frames) return {};
    const std::string reason = status ? sf_error_number(status) : "";
    return "the sound data is cut short or damaged" + (reason.empty() ? "" : ": " + reason);
  }

 private:
  SF_INFO info_{};
  SNDFILE* file_;
};

}  // namespace

const std::vector<float>& AudioClip::decodedSamples() const {
  if (undecodedFile.empty()) return samples;
  SoundFile file(undecodedFile);
  std::string fault = file.refusal();
  if (fault.empty()) fault = file.read(samples);
  if (!fault.empty()) {  // damaged, or changed since it opened: silence
    samples.clear();
    decodeFault = undecodedFile + ": " + fault;
  }
  undecodedFile.clear();
  return samples;
}

AudioClipLoad loadAudioClip(const std::string& path, std::string name) {
  SoundFile file(path);
  if (std::string refusal = file.refusal(); !refusal.empty()) return {nullptr, std::move(refusal)};
  auto clip = file.clip(std::move(name));
  if (std::string fault = file.read(clip->samples); !fault.empty()) return {nullptr, std::move(fault)};
  return {std::move(clip), {}};
}

AudioClipLoad openAudioClip(const std::string& path, std::string name) {
  SoundFile file(path);
  if (std::string refusal = file.refusal(); !refusal.empty()) return {nullptr, std::move(refusal)};
  auto clip = file.clip(std::move(name));
  clip->undecodedFile = path;
  return {std::move(clip), {}};
}

}  // namespace tf
