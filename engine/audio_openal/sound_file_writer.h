#pragma once
// A sound file written while its sound is made, in the format its name ends with: .ogg (Vorbis),
// .flac (16-bit), else WAV (16-bit PCM). Samples beyond -1..1 are clipped. The file is complete
// (for WAV, the sizes in its header right) once finish() has run.
#include <sndfile.h>

#include <cstdint>
#include <span>
#include <string>

namespace tf {

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();  // finishes an open file; call finish() to learn whether that went well
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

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
