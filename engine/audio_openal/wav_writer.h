#pragma once
// A WAV file written while its sound is made: 16-bit PCM, samples beyond -1..1 clipped. The sizes
// in its header are right once finish() has run.
#include <sndfile.h>

#include <cstdint>
#include <span>
#include <string>

namespace tf {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();  // finishes an open file; call finish() to learn whether that went well
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates or empties `path`. Returns "" or what went wrong, naming the file.
  std::string open(const std::string& path, int sampleRate, int channels);
  // Interleaved frames of the open file's channels. Does nothing without an open file.
  void write(std::span<const float> samples);
  // Completes and closes the file. Returns "" or the first thing that went wrong since open().
  std::string finish();

  int64_t framesWritten() const { return frames_; }

 private:
  SNDFILE* file_ = nullptr;
  std::string path_;
  int channels_ = 0;
  int64_t frames_ = 0;
  std::string error_;
};

}  // namespace tf
