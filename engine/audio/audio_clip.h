#pragma once
// A sound of the content: the decoded samples of a WAV or OGG file, kept for the sound card.
// Clips are named assets (a "clip" in scene data), named after their file without the extension.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/type_registry.h"

namespace tf {

struct AudioClip {
  std::string name;
  float length = 0;            // s
  int channels = 0;            // 1 mono, 2 stereo, ...
  int sampleRate = 0;          // frames per second
  std::vector<float> samples;  // interleaved frames, -1..1
};

template <>
inline std::string assetKindName<AudioClip>() {
  return "clip";
}
using AudioClipRef = AssetRef<AudioClip>;

struct AudioClipLoad {
  std::shared_ptr<AudioClip> clip;  // null when the file was refused
  std::string error;                // then: what is wrong with the file (the caller names the file)
};

// Reads and decodes a whole sound file (WAV or OGG Vorbis, through libsndfile).
AudioClipLoad loadAudioClip(const std::string& path, std::string name);

}  // namespace tf
