/*
 * Runs samples through recursive low-passes whose state carries over between calls, so each signal
 * needs its own filter object and its samples in order.
 */
#include "tools/synth/filters.h"

#include <algorithm>

#include "tools/synth/synth_math.h"

namespace tf::synth {

void OnePoleLowPass::setCutoff(double cutoffHz, int sampleRate) {
  coefficient_ = 1.0 - exponential(-2.0 * kPi * cutoffHz / sampleRate);
}

double OnePoleLowPass::next(double in) {
  state_ += coefficient_ * (in - state_);
  return state_;
}

FilterOutputs StateVariableFilter::next(double in, double cutoffHz, double resonance, int sampleRate) {
  // The cap at 0.49 of the sample rate keeps the tangent short of its pole.
  const double g = tangentTurns(std::min(cutoffHz / sampleRate, 0.49) / 2.0);
  const double k = 1.0 / resonance;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * a2;
  const double v3 = in - s2_;
  const double v1 = a1 * s1_ + a2 * v3;
  const double v2 = s2_ + a2 * s1_ + a3 * v3;
  s1_ = 2.0 * v1 - s1_;
  s2_ = 2.0 * v2 - s2_;
  return {v2, v1, in - k * v1 - v2};
}

}  // namespace tf::synth
