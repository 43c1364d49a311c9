/*
 * Streams float samples into a 16-bit WAV file through libsndfile. open() starts the file, write()
 * appends until the first failure, and finish() closes it and returns that failure.
 */
#include "engine/audio_openal/wav_writer.h"

namespace tf {

WavWriter::~WavWriter() { finish(); }

std::string WavWriter::open(const std::string& path, int sampleRate, int channels) {
  finish();
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  // There is no handle to ask after a failed open, so null fetches the library's own last error.
  if (!file_) return path + ": cannot write the sound file: " + sf_strerror(nullptr);
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // else a sample past full scale wraps round
  path_ = path;
  channels_ = channels;
  frames_ = 0;
  error_.clear();
  return {};
}

void WavWriter::write(std::span<const float> samples) {
  // After a failed write later samples are dropped, which keeps the first error.
  if (!file_ || !error_.empty()) return;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels_;
  const sf_count_t written = sf_writef_float(file_, samples.data(), frames);
  frames_ += written;
  if (written != frames) error_ = path_ + ": the sound file could not be written in full: " + sf_strerror(file_);
}

std::string WavWriter::finish() {
  if (!file_) return {};
  const int status = sf_close(file_);
  file_ = nullptr;
  // The handle is gone by now, so the text comes from the close status; an earlier write error
  // takes precedence.
  if (error_.empty() && status != 0) error_ = path_ + ": the sound file could not be completed: " + sf_error_number(status);
  return error_;
}

}  // namespace tf
