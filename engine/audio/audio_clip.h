#pragma once
// A sound of the content: the decoded samples of a WAV or OGG file, kept for the sound card.
// Clips are named assets (a "clip" in scene data), named after their file without the extension.
// The content's clips are opened with their length and layout only and decode their samples
// when a sound card first asks for them, so that a game without one never decodes them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/type_registry.h"

namespace tf {

struct AudioClip {
  std::string name;
  float length = 0;    // s
  int channels = 0;    // 1 mono, 2 stereo, ...
  int sampleRate = 0;  // frames per second
  // Interleaved frames, -1..1: read them through decodedSamples(), which fills them in at the
  // first call for a clip opened without them.
  mutable std::vector<float> samples;
  mutable std::string undecodedFile{};  // the sound file they are still in, else ""
  mutable std::string decodeFault{};    // why the samples did not decode ("file: what"), else ""

  // The samples; empty if the file does not decode (then decodeFault says why and the clip plays
  // as silence).
  const std::vector<float>& decodedSamples() const;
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
// Reads a sound file's layout and length, refusing what is not a sound as loadAudioClip does, and
// leaves its samples to be decoded at their first use (data damaged past the header is found then).
AudioClipLoad openAudioClip(const std::string& path, std::string name);

}  // namespace tf
