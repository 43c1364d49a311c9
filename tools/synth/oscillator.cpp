#include "tools/synth/oscillator.h"

#include <cmath>

#include "tools/synth/synth_math.h"

namespace tf::synth {

namespace {

// The correction that rounds off a unit step at phase 0, spread over one sample on either side.
double polyBlep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double Oscillator::next(double hz, int sampleRate) {
  const double step = hz / sampleRate;
  double value = 0.0;
  switch (wave_) {
    case Wave::Sine: value = sineTurns(phase_); break;
    case Wave::Saw: value = 2.0 * phase_ - 1.0 - polyBlep(phase_, step); break;
    case Wave::Square: {
      double half = phase_ + 0.5;
      half -= std::floor(half);
      value = (phase_ < 0.5 ? 1.0 : -1.0) + polyBlep(phase_, step) - polyBlep(half, step);
      break;
    }
  }
  phase_ += step;
  phase_ -= std::floor(phase_);
  return value;
}

}  // namespace tf::synth
