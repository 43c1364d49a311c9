#pragma once
// Attack-decay-sustain-release: the loudness of a note over its life, 0 to 1.

namespace tf::synth {

struct Adsr {
  double attack = 0.005;  // s, rising linearly from 0 to 1
  double decay = 0.1;     // s, falling from 1 to `sustain`
  double sustain = 0.0;   // level held until release
  double release = 0.1;   // s, falling from the level at release to 0

  // The gain at `t` seconds after the note starts, for a note released at `held` seconds.
  double at(double t, double held) const;
  // How long a note released at `held` sounds in all.
  double length(double held) const { return held + release; }
};

// A falling curve 1 → 0 over x in [0, 1] that drops fast then eases out, as struck things do.
double fallOff(double x);

}  // namespace tf::synth
