#pragma once
// Sounds as WAV files: a RIFF header and 16-bit PCM frames, little-endian on every host.
#include <filesystem>
#include <string>

#include "tools/synth/sound.h"

namespace tf::synth {

// The whole file's bytes. Samples are rounded to the nearest 16-bit step and held to full scale.
std::string encodeWav(const Sound& sound);

// Writes encodeWav(sound) to `path`; false when the file cannot be written.
bool writeWav(const std::filesystem::path& path, const Sound& sound);

}  // namespace tf::synth
