#pragma once
// The transcendental functions the synthesizer needs, built from additions and multiplications
// only. The system's own sin and exp may differ in the last bit from one C library to the next;
// these give the same bits wherever IEEE doubles do, so regenerated clips match the committed ones.

namespace tf::synth {

constexpr double kPi = 3.14159265358979323846;

// sin(2π · cycles): the sine of a phase given in whole turns.
double sineTurns(double cycles);
// tan(2π · cycles), for |cycles| < 0.25.
double tangentTurns(double cycles);
// e^x.
double exponential(double x);

// The linear gain of a level in decibels relative to full scale (-6 dB is about 0.5).
double gainOfDecibels(double db);
// The frequency in Hz of a note of the equal-tempered scale, 69 being A4 at 440 Hz.
double noteHz(double note);
// From `from` at t = 0 to `to` at t = 1 along an exponential curve (equal ratios in equal times),
// the natural path of a pitch or cutoff sweep. `from` and `to` must be positive.
double sweep(double from, double to, double t);

}  // namespace tf::synth
