/*
 * Computes loudness curves from time alone, with no stored state, so any instant may be asked for
 * in any order.
 */
#include "tools/synth/envelope.h"

namespace tf::synth {

double fallOff(double x) {
  if (x <= 0.0) return 1.0;
  if (x >= 1.0) return 0.0;
  const double rest = 1.0 - x;
  return rest * rest * rest;
}

double Adsr::at(double t, double held) const {
  auto beforeRelease = [this](double u) {
    if (u < 0.0) return 0.0;
    if (u < attack) return u / attack;
    const double x = (u - attack) / decay;
    if (x >= 1.0) return sustain;
    const double rest = 1.0 - x;
    return sustain + (1.0 - sustain) * rest * rest;
  };
  if (t < held) return beforeRelease(t);
  // Release starts from the level reached at `held`: let go halfway up the attack, it falls from
  // 0.5.
  return beforeRelease(held) * fallOff((t - held) / release);
}

}  // namespace tf::synth
