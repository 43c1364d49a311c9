#include "tools/synth/synth_math.h"

#include <cmath>

namespace tf::synth {

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn10 = 2.30258509299404568402;

// Natural log for positive x: x = m · 2^e with m in [1, 2), and ln m from the series of
// atanh((m - 1) / (m + 1)), which converges fast for m that close to 1.
double logarithm(double x) {
  int e = 0;
  double m = std::frexp(x, &e) * 2.0;  // exact: frexp gives [0.5, 1)
  e -= 1;
  const double z = (m - 1.0) / (m + 1.0);  // in [0, 1/3)
  const double z2 = z * z;
  double sum = 0.0;
  double power = z;
  for (int k = 1; k <= 41; k += 2) {
    sum += power / k;
    power *= z2;
  }
  return 2.0 * sum + e * kLn2;
}

}  // namespace

double sineTurns(double cycles) {
  double x = cycles - std::floor(cycles);  // [0, 1)
  // Fold onto [-1/4, 1/4] turn, where the series below is accurate to about 1e-11.
  if (x > 0.75)
    x -= 1.0;
  else if (x > 0.25)
    x = 0.5 - x;
  const double t = 2.0 * kPi * x;
  const double t2 = t * t;
  double sum = 0.0;
  double term = t;
  for (int k = 1; k <= 15; k += 2) {
    sum += term;
    term *= -t2 / ((k + 1) * (k + 2));
  }
  return sum;
}

double tangentTurns(double cycles) { return sineTurns(cycles) / sineTurns(cycles + 0.25); }

double exponential(double x) {
  if (x < -700.0) return 0.0;
  // e^x = 2^k · e^r with |r| <= ln2 / 2, then a series for e^r.
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double sum = 1.0;
  double term = 1.0;
  for (int n = 1; n <= 14; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double gainOfDecibels(double db) { return exponential(db * kLn10 / 20.0); }

double noteHz(double note) { return 440.0 * exponential((note - 69.0) / 12.0 * kLn2); }

double sweep(double from, double to, double t) { return from * exponential(t * logarithm(to / from)); }

}  // namespace tf::synth
