/*
 * Builds a complete WAV image in memory, then sends it to disk in one write. Header and samples
 * both go through put16 and put32, whose shifts fix the byte order whatever the host's. The
 * header's sizes come from the sample count beforehand, so nothing is patched afterwards.
 */
#include "tools/synth/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace tf::synth {

namespace {

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string encodeWav(const Sound& sound) {
  constexpr uint32_t kBytesPerSample = 2;
  const uint32_t channels = static_cast<uint32_t>(sound.channels);
  const uint32_t rate = static_cast<uint32_t>(sound.sampleRate);
  const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size()) * kBytesPerSample;

  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The 44 header bytes less the 8 up to here: 100 mono samples make 200 data bytes, so 236.
  put32(out, 36 + dataBytes);  // everything after this field
  out += "WAVE";
  out += "fmt ";
  put32(out, 16);  // size of the format chunk
  put16(out, 1);   // integer PCM
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * channels * kBytesPerSample);  // bytes per second
  put16(out, channels * kBytesPerSample);         // bytes per frame
  put16(out, kBytesPerSample * 8);                // bits per sample
  out += "data";
  put32(out, dataBytes);
  for (double v : sound.samples) {
    // Clamping first keeps 1.5 at 32767 instead of wrapping in the int16_t cast; -1.0 becomes
    // -32767.
    const long step = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(out, static_cast<uint32_t>(static_cast<int16_t>(step)) & 0xFFFF);
  }
  return out;
}

bool writeWav(const std::filesystem::path& path, const Sound& sound) {
  const std::string bytes = encodeWav(sound);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a late write error shows in fail(), as does a
  // failed open.
  file.close();
  return !file.fail();
}

}  // namespace tf::synth
