#pragma once
// Filters that shape noise and tone: a one-pole low-pass for gentle smoothing and a state-variable
// filter (the trapezoidal form, stable at any cutoff below half the sample rate) whose cutoff may
// move at every sample.

namespace tf::synth {

class OnePoleLowPass {
 public:
  OnePoleLowPass(double cutoffHz, int sampleRate) { setCutoff(cutoffHz, sampleRate); }
  void setCutoff(double cutoffHz, int sampleRate);
  double next(double in);

 private:
  double coefficient_ = 0.0;
  double state_ = 0.0;
};

struct FilterOutputs {
  double low = 0.0;
  double band = 0.0;
  double high = 0.0;
};

class StateVariableFilter {
 public:
  // `resonance` is Q: 0.707 is flat, higher rings at the cutoff.
  FilterOutputs next(double in, double cutoffHz, double resonance, int sampleRate);

 private:
  double s1_ = 0.0;
  double s2_ = 0.0;
};

}  // namespace tf::synth
