#pragma once
// White noise from a seeded generator of our own (SplitMix64), so that a seed gives the same
// noise on every system and every run.
#include <cstdint>

namespace tf::synth {

class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}

  uint64_t next64();
  // Uniform in [-1, 1).
  double white();
  // Uniform in [a, b).
  double uniform(double a, double b);

 private:
  uint64_t state_;
};

}  // namespace tf::synth
