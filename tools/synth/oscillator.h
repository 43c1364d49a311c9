#pragma once
// A band-limited oscillator: sine, sawtooth or square, with a frequency that may change at every
// sample (pitch sweeps). Saw and square edges are smoothed with PolyBLEP so that high notes do not
// fold back as harsh aliases.

namespace tf::synth {

enum class Wave { Sine, Saw, Square };

class Oscillator {
 public:
  explicit Oscillator(Wave wave, double startTurns = 0.0) : wave_(wave), phase_(startTurns) {}

  // The next sample at `hz`, then the phase moves on by one frame of `sampleRate`.
  double next(double hz, int sampleRate);

 private:
  Wave wave_;
  double phase_;  // turns, [0, 1)
};

}  // namespace tf::synth
