#pragma once
// A world whose sound OpenAL Soft mixes into memory, with the listener on "CenterEyeAnchor" (the
// main camera, with a reverb filter), and ways to read the mix: loudness per channel and the
// strength of a tone.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio_openal/openal_loopback.h"
#include "engine/core/world.h"

namespace tf::testing {

using Samples = std::vector<float>;  // interleaved left, right

struct LoopbackScene {
  static constexpr int kRate = 48000;  // Hz of the mix

  std::unique_ptr<World> world;
  Samples mix;  // every sample rendered so far
  OpenAlLoopback* audio = nullptr;
  GameObject* camera = nullptr;
  AudioReverbFilter* reverb = nullptr;

  LoopbackScene();

  // A sine of `hz` at `amplitude`, 22050 Hz mono like the game's clips.
  const AudioClip& tone(const std::string& name, float hz, float seconds, float amplitude = 0.25f);
  const AudioClip& contentClip(const std::string& name);  // content/clips/NAME.wav
  AudioClipRef ref(const AudioClip& clip) const { return {&clip, clip.name}; }

  // A source that waits to be told (no own clip, no play on awake) on a new object at `position`.
  AudioSource& source(const std::string& name, Vec3 position);

  Samples step(int frames = 1);  // runs frames of 1/72 s; the mix they rendered
};

float rms(const Samples& mix, int channel);
// How strong a sine of `hz` is on `channel` (its amplitude), through a Hann window.
float toneAmplitude(const Samples& mix, int channel, float hz, int rate = LoopbackScene::kRate);

}  // namespace tf::testing
