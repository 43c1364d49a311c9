#pragma once
// A synthesized sound: interleaved frames in -1..1 at a sample rate.
#include <cstddef>
#include <vector>

namespace tf::synth {

constexpr int kSampleRate = 22050;  // frames per second of every clip

struct Sound {
  int sampleRate = kSampleRate;
  int channels = 1;
  std::vector<double> samples;  // interleaved frames

  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
  double seconds() const { return static_cast<double>(frames()) / sampleRate; }
};

// A silent mono sound of `seconds`, rounded to whole frames.
inline Sound silence(double seconds) {
  Sound s;
  s.samples.assign(static_cast<size_t>(seconds * s.sampleRate + 0.5), 0.0);
  return s;
}

}  // namespace tf::synth
