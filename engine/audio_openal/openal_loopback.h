#pragma once
// Headless sound: OpenAL Soft mixes into memory (its loopback device) instead of a sound card.
// Each present() places the voices, then renders as much of the mix as real time passed in the
// frame, so a sound asked for during a frame is in that frame's block. HRTF stays off, so the
// same run renders the same samples, bit for bit.
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio_openal/openal_audio.h"

namespace tf {

struct Time;
class World;

struct LoopbackOptions {
  int sampleRate = 48000;  // frames per second of the mix
  // Receives the mix block by block, in order: interleaved left and right samples, -1..1. The
  // span is only valid during the call.
  std::function<void(std::span<const float>)> mix;
};

class OpenAlLoopback : public OpenAlAudio {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kBlockFrames = 1024;  // the most handed to `mix` at once

  // `time` paces the mix with its real frame time. Throws std::runtime_error where OpenAL Soft
  // cannot render this format into memory.
  OpenAlLoopback(const Time& time, Log& log, LoopbackOptions options);

  void present(const AudioListener& listener, const std::vector<AudioSource*>& sources) override;

  int sampleRate() const { return options_.sampleRate; }

 private:
  const Time& time_;
  LoopbackOptions options_;
  double due_ = 0;  // frames of real time passed but not yet rendered (less than one)
  std::vector<float> block_;
};

// The headless sound of `world`, paced by its real frame time. Null, with one log line, where
// OpenAL Soft cannot render into memory.
std::unique_ptr<OpenAlLoopback> makeOpenAlLoopbackBackend(World& world, LoopbackOptions options = {});

}  // namespace tf
