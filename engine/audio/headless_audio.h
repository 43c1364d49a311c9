#pragma once
// The sound backend of headless runs: nothing is heard; with keepRecords every request is kept,
// with the frame, the object and the clip, for tests to read.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace tf {

enum class SoundOp { PlayOnce, Play, Stop, Pause, Unpause };
const char* soundOpName(SoundOp op);  // "play once", "play", ...

struct SoundRecord {
  int64_t frame = 0;
  SoundOp op = SoundOp::Play;
  std::string object;  // path of the source's object
  std::string clip;    // the one-shot clip, else the source's own clip ("" when it has none)
  float volume = 0;    // the voice's volume: the source's, times the scale for a one-shot
};

class HeadlessAudio : public AudioBackend {
 public:
  explicit HeadlessAudio(bool keepRecords = true) : keep_(keepRecords) {}

  const std::vector<SoundRecord>& records() const { return records_; }
  void clearRecords() { records_.clear(); }

  void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void play(const AudioSource& source) override;
  void stop(const AudioSource& source) override;
  void pause(const AudioSource& source) override;
  void unpause(const AudioSource& source) override;
  void release(const AudioSource&) override {}
  void present(const AudioListener&, const std::vector<AudioSource*>&) override {}

 private:
  void keep(const AudioSource& source, SoundOp op, const AudioClip* clip, float volume);
  bool keep_;
  std::vector<SoundRecord> records_;
};

}  // namespace tf
