/*
 * Removes the mean of each channel, then scales all channels by one shared gain, which keeps their
 * balance. One-shots are also windowed to silence at both ends.
 */
#include "tools/synth/mastering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/synth/synth_math.h"

namespace tf::synth {

namespace {

void scalePeak(Sound& sound, double peakDb) {
  double peak = 0.0;
  for (double v : sound.samples) peak = std::max(peak, std::abs(v));
  // A silent or empty sound would divide by zero below, so it stays as it is.
  if (peak == 0.0) return;
  const double gain = gainOfDecibels(peakDb) / peak;
  for (double& v : sound.samples) v *= gain;
}

// A raised-cosine ramp 0 → 1 over x in [0, 1], smooth at both ends.
double easeIn(double x) { return 0.5 - 0.5 * sineTurns(0.25 + 0.5 * std::clamp(x, 0.0, 1.0)); }

}  // namespace

void finishOneShot(Sound& sound, double fadeIn, double fadeOut, double peakDb) {
  const size_t frames = sound.frames();
  const size_t channels = static_cast<size_t>(sound.channels);
  std::vector<double> window(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sound.sampleRate;
    // Zero at the last frame, so the window closes fully there.
    const double untilEnd = static_cast<double>(frames - 1 - i) / sound.sampleRate;
    window[i] = easeIn(t / fadeIn) * easeIn(untilEnd / fadeOut);
  }
  // Take out the mean in the shape of the window, so the silent edges stay silent.
  double weight = 0.0;
  for (double w : window) weight += w;
  for (size_t c = 0; c < channels; ++c) {
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) sum += sound.samples[i * channels + c] * window[i];
    // Chosen so that the windowed samples sum to zero: sum - offset * weight = 0. A single frame
    // has a window of 0, hence the guard.
    const double offset = weight > 0.0 ? sum / weight : 0.0;
    for (size_t i = 0; i < frames; ++i) {
      double& v = sound.samples[i * channels + c];
      v = (v - offset) * window[i];
    }
  }
  // Scaling comes last because removing the offset moves the peak.
  scalePeak(sound, peakDb);
}

// Subtracting one constant leaves the step from last frame to first unchanged, so the join
// survives.
void finishLoop(Sound& sound, double peakDb) {
  const size_t channels = static_cast<size_t>(sound.channels);
  for (size_t c = 0; c < channels; ++c) {
    double sum = 0.0;
    for (size_t i = c; i < sound.samples.size(); i += channels) sum += sound.samples[i];
    const double mean = sum / static_cast<double>(sound.frames());
    for (size_t i = c; i < sound.samples.size(); i += channels) sound.samples[i] -= mean;
  }
  scalePeak(sound, peakDb);
}

}  // namespace tf::synth
