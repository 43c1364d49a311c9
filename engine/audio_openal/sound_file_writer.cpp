/*
 * Streams float samples into a sound file through libsndfile, with the encoding picked from the
 * path's ending. file_ is non-null just between a successful open() and finish(), and error_ keeps
 * the first failure for finish() to return.
 */
#include "engine/audio_openal/sound_file_writer.h"

#include <algorithm>
#include <filesystem>

namespace tf {

namespace {

int formatFor(const std::string& path) {
  std::string ending = std::filesystem::path(path).extension().string();
  // Lowercased so that "take.OGG" also gives Vorbis. The unsigned char matters: tolower is
  // undefined for negative values other than EOF.
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ending == ".ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  if (ending == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

}  // namespace

SoundFileWriter::~SoundFileWriter() { finish(); }

std::string SoundFileWriter::open(const std::string& path, int sampleRate, int channels) {
  // Closes any earlier file, dropping its result: call finish() first to learn it.
  finish();
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = formatFor(path);
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) return path + ": cannot write the sound file: " + sf_strerror(nullptr);
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // else a sample past full scale wraps round
  path_ = path;
  channels_ = channels;
  frames_ = 0;
  error_.clear();
  return {};
}

void SoundFileWriter::write(std::span<const float> samples) {
  if (!file_ || !error_.empty()) return;
  // Counts whole frames: 5 stereo samples make 2, and the odd one is left out.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels_;
  const sf_count_t written = sf_writef_float(file_, samples.data(), frames);
  frames_ += written;
  if (written != frames) error_ = path_ + ": the sound file could not be written in full: " + sf_strerror(file_);
}

std::string SoundFileWriter::finish() {
  if (!file_) return {};
  const int status = sf_close(file_);
  // Makes a further finish(), as from the destructor, do nothing and return "".
  file_ = nullptr;
  if (error_.empty() && status != 0)
    error_ = path_ + ": the sound file could not be completed: " + sf_error_number(status);
  return error_;
}

}  // namespace tf
