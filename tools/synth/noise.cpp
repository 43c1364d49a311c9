/*
 * Turns a seed into a repeatable stream: each draw advances state_ once, so adding or reordering
 * draws changes every later value.
 */
#include "tools/synth/noise.h"

namespace tf::synth {

uint64_t Noise::next64() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Noise::uniform(double a, double b) {
  const double unit = static_cast<double>(next64() >> 11) * 0x1.0p-53;  // [0, 1), 53 bits
  return a + (b - a) * unit;
}

double Noise::white() { return uniform(-1.0, 1.0); }

}  // namespace tf::synth
