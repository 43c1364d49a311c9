#pragma once
// The last steps before a sound is written: no DC offset, edges that begin and end in silence
// (or, for a loop, ends that join), and a peak at a set level below full scale.
#include "tools/synth/sound.h"

namespace tf::synth {

constexpr double kPeakDecibels = -3.0;  // dBFS, the peak of every clip unless it asks for less

// For a sound played once: fades the first `fadeIn` and last `fadeOut` seconds to silence, takes
// out the mean without undoing the fades, and scales the peak to `peakDb`.
void finishOneShot(Sound& sound, double fadeIn, double fadeOut, double peakDb = kPeakDecibels);

// For a seamless loop: takes out the mean and scales the peak; the ends are left as they are.
void finishLoop(Sound& sound, double peakDb = kPeakDecibels);

}  // namespace tf::synth
